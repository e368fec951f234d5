#include "tarvine/decoder/frame.hpp"

namespace tarvine::decoder {

std::string_view to_string(FrameLocation l) {
    return l == FrameLocation::Gpu ? "Gpu" : "Cpu";
}

std::string_view to_string(PixelFormat f) {
    switch (f) {
        case PixelFormat::Nv12: return "Nv12";
        case PixelFormat::P010: return "P010";
        case PixelFormat::Yuv420p: return "Yuv420p";
        case PixelFormat::Rgba8: return "Rgba8";
        case PixelFormat::Bgra8: return "Bgra8";
    }
    return "Unknown";
}

std::string_view to_string(NativeSurfaceKind k) {
    switch (k) {
        case NativeSurfaceKind::CoreVideoPixelBuffer: return "CoreVideoPixelBuffer";
        case NativeSurfaceKind::AHardwareBuffer: return "AHardwareBuffer";
        case NativeSurfaceKind::DmaBuf: return "DmaBuf";
    }
    return "Unknown";
}

std::uint8_t quarter_turns_from_degrees(std::int64_t degrees) {
    const std::int64_t d = ((degrees % 360) + 360) % 360;
    return d % 90 == 0 ? static_cast<std::uint8_t>(d / 90) : 0;
}

}  // namespace tarvine::decoder
