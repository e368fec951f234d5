#pragma once

// The decoded-media vocabulary shared by decoders, the compositor and the
// encoder. Plain records; no codec or GPU headers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "tarvine/core/time.hpp"

namespace tarvine::decoder {

// Where a video decoder is asked to deliver its frames. "Gpu": as shared GPU
// surfaces where the hardware path allows it, CPU planes otherwise. "Cpu":
// always CPU planes.
enum class FrameLocation : std::uint8_t { Gpu = 0, Cpu = 1 };

enum class PixelFormat : std::uint8_t { Nv12 = 0, P010 = 1, Yuv420p = 2, Rgba8 = 3, Bgra8 = 4 };

// "Gpu", "Cpu".
[[nodiscard]] std::string_view to_string(FrameLocation l);
// "Nv12", "P010", "Yuv420p", "Rgba8", "Bgra8": messages name formats this way.
[[nodiscard]] std::string_view to_string(PixelFormat f);

// One image plane in CPU memory; data holds at least stride * rows bytes.
struct Plane {
    std::vector<std::uint8_t> data;
    std::size_t stride = 0;  // bytes per row
    std::size_t rows = 0;
};

// Only DmaBuf is produced here; the other kinds exist so that messages can
// name what they refuse.
enum class NativeSurfaceKind : std::uint8_t { CoreVideoPixelBuffer = 0, AHardwareBuffer = 1, DmaBuf = 2 };

// "CoreVideoPixelBuffer", "AHardwareBuffer", "DmaBuf".
[[nodiscard]] std::string_view to_string(NativeSurfaceKind k);

// A decoded NV12 picture exported as a DMA-BUF. The descriptors belong to the
// surface's owner and stay open as long as the frame.
struct SharedDmaBufSurface {
    static constexpr std::size_t kMaxPlanes = 4;

    int fd = -1;                    // the DMA-BUF holding every plane
    std::uint32_t drm_format = 0;   // DRM fourcc of the whole picture (NV12, P010)
    std::uint64_t modifier = 0;     // DRM format modifier (0: linear)
    std::uint32_t plane_count = 0;
    std::array<std::uint64_t, kMaxPlanes> offsets{};  // byte offset of each plane in fd
    std::array<std::uint64_t, kMaxPlanes> pitches{};  // bytes per row of each plane
    std::uint64_t texture_id = 0;   // unique in the process while the buffer lives
    int fence_fd = -1;              // sync file signalled when the picture is written; -1: ready
    std::uint64_t fence_id = 0;     // same counter as texture ids
    std::uint64_t fence_value = 0;
};

// Destroys the type-erased object that keeps a surface alive.
using SurfaceOwner = std::unique_ptr<void, void (*)(void*)>;

// A frame that lives in GPU memory. `payload` points into `owner` (for DmaBuf
// at a SharedDmaBufSurface), so it is valid exactly as long as the owner;
// destroying the owner returns the picture to its pool.
struct NativeSurface {
    const void* payload = nullptr;
    SurfaceOwner owner{nullptr, [](void*) {}};
    NativeSurfaceKind kind = NativeSurfaceKind::DmaBuf;
};

// Planes (luma first) for CPU frames, or a native surface for GPU frames.
using FrameStorage = std::variant<std::vector<Plane>, NativeSurface>;

// Colour description; code 0 means BT.709 in every field, so a
// default-constructed value reads as BT.709, limited range.
struct VideoColor {
    bool full_range = false;
    std::uint8_t transfer = 0;   // 0 BT.709, 1 sRGB, 2 PQ, 3 HLG, 4 other
    std::uint8_t matrix = 0;     // 0 BT.709, 1 BT.601, 2 BT.2020, 4 other
    std::uint8_t primaries = 0;  // 0 BT.709, 1 SMPTE 170M, 2 BT.470 B/G, 3 BT.2020, 4 DCI-P3, 5 other
    bool operator==(const VideoColor&) const = default;
};

struct VisibleRect {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const VisibleRect&) const = default;
};

// One decoded picture. Move-only: its planes can be megabytes and its surface
// holds a pooled GPU picture.
struct DecodedFrame {
    FrameStorage storage;
    core::RationalTime pts;
    std::uint32_t coded_width = 0;
    std::uint32_t coded_height = 0;
    VisibleRect visible;
    VideoColor color;
    std::uint8_t rotation = 0;  // quarter turns clockwise, 0..3
    PixelFormat pixel_format = PixelFormat::Nv12;

    DecodedFrame() = default;
    DecodedFrame(DecodedFrame&&) noexcept = default;
    DecodedFrame& operator=(DecodedFrame&&) noexcept = default;
    DecodedFrame(const DecodedFrame&) = delete;
    DecodedFrame& operator=(const DecodedFrame&) = delete;

    [[nodiscard]] bool on_cpu() const { return std::holds_alternative<std::vector<Plane>>(storage); }
    [[nodiscard]] const std::vector<Plane>* planes() const {
        return std::get_if<std::vector<Plane>>(&storage);
    }
    [[nodiscard]] const NativeSurface* surface() const { return std::get_if<NativeSurface>(&storage); }
};

// Quarter turns from a stream's rotation angle in degrees: taken modulo 360,
// then divided by 90; any angle that is not a multiple of 90 reads as 0.
[[nodiscard]] std::uint8_t quarter_turns_from_degrees(std::int64_t degrees);

// What a video decoder knows of its stream.
struct VideoStreamInfo {
    std::optional<core::RationalTime> duration;  // at time_base; absent when unknown
    std::uint32_t coded_width = 0;
    std::uint32_t coded_height = 0;
    std::uint32_t width = 0;   // displayed (visible) size
    std::uint32_t height = 0;
    core::Rational frame_rate{30, 1};
    core::Rational time_base{10'000'000, 1};
    VideoColor color;
    std::uint8_t rotation = 0;
    PixelFormat pixel_format = PixelFormat::Nv12;
    bool operator==(const VideoStreamInfo&) const = default;
};

}  // namespace tarvine::decoder
