#include "library_helpers/first_frame.hpp"

#include <cstring>

namespace tarvine::desktop::library_helpers {

std::optional<QImage> first_frame_image(const std::filesystem::path& path, const AnimatedDecoder& decode) {
    if (!decode) return std::nullopt;
    auto frames = decode(path);
    if (!frames || frames->empty()) return std::nullopt;
    const DecodedFrame& f = frames->front();
    const std::uint64_t bytes = std::uint64_t{f.width} * f.height * 4;
    if (f.width == 0 || f.height == 0 || f.width > 32768 || f.height > 32768 || f.rgba.size() != bytes) {
        return std::nullopt;
    }
    QImage img(static_cast<int>(f.width), static_cast<int>(f.height), QImage::Format_RGBA8888);
    if (img.isNull()) return std::nullopt;
    const std::size_t row = std::size_t{f.width} * 4;
    for (std::uint32_t y = 0; y < f.height; ++y) {
        std::memcpy(img.scanLine(static_cast<int>(y)), f.rgba.data() + y * row, row);
    }
    return img;
}

}  // namespace tarvine::desktop::library_helpers
