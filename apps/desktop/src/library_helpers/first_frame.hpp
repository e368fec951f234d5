#pragma once

// Library tile pictures of animated stickers: the first frame of a GIF or APNG.

#include <QImage>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarvine::desktop::library_helpers {

struct DecodedFrame {
    std::vector<std::uint8_t> rgba;  // width × height × 4, rows top to bottom
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t delay_ms = 0;
};

// Decodes every frame of an animated GIF or APNG, or says why it could not.
using AnimatedDecoder =
    std::function<std::expected<std::vector<DecodedFrame>, std::string>(const std::filesystem::path&)>;

// The first frame as an image, or none when decoding fails, there is no
// frame, or the frame's pixels do not match its size.
[[nodiscard]] std::optional<QImage> first_frame_image(const std::filesystem::path& path,
                                                      const AnimatedDecoder& decode);

}  // namespace tarvine::desktop::library_helpers
