#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tarvine::encoder::yuv {

// Limited-range NV12 of an RGBA8 picture with 8-bit fixed-point BT.709 (or
// BT.601) coefficients; chroma comes from the 2x2 block's mean colour. The
// output is tightly packed at the size made even (an odd last row or column
// is dropped); a side below 2 gives an empty buffer. Alpha is ignored.
// A stride below 4 x width, or fewer than height x stride bytes, also gives
// an empty buffer: the rows could not hold the picture.
[[nodiscard]] std::vector<std::uint8_t> rgba_to_nv12(std::span<const std::uint8_t> rgba,
                                                     std::uint32_t width, std::uint32_t height,
                                                     std::size_t stride, bool bt709);

}  // namespace tarvine::encoder::yuv
