#pragma once

// Still images: the container recognised from its leading bytes, PNG and
// JPEG decoded to straight RGBA8, every other still format refused by name.
// Messages start with a label: the path, or "embedded image" for bytes.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "tarvine/core/errors.hpp"
#include "tarvine/core/image.hpp"

namespace tarvine::decoder {

enum class StillFormat : std::uint8_t { Png, Jpeg, WebP, Heif, Gif, Bmp, Tiff };

// "Png", "Jpeg", "WebP", "Heif", "Gif", "Bmp", "Tiff".
[[nodiscard]] std::string_view to_string(StillFormat f);

// Decoded pictures larger than this are refused before anything is allocated.
inline constexpr std::uint32_t kMaxStillSide = 16384;
inline constexpr std::uint64_t kMaxStillPixels = 67108864;

// Looks at every byte given; none when no still format matches.
[[nodiscard]] std::optional<StillFormat> sniff_still_format(std::span<const std::uint8_t> bytes);

// The first 16 bytes of the file, sniffed; a file that cannot be read is not
// recognised.
[[nodiscard]] std::optional<StillFormat> sniff_still_file(const std::filesystem::path& path);

[[nodiscard]] std::expected<core::RgbaImage, core::MediaError> load_still(const std::filesystem::path& path);
[[nodiscard]] std::expected<std::pair<std::uint32_t, std::uint32_t>, core::MediaError> probe_still(
    const std::filesystem::path& path);
[[nodiscard]] std::expected<core::RgbaImage, core::MediaError> decode_image_bytes(std::span<const std::uint8_t> bytes);

[[nodiscard]] std::expected<core::RgbaImage, core::MediaError> decode_still(std::span<const std::uint8_t> bytes,
                                                                          StillFormat format);
[[nodiscard]] std::expected<core::RgbaImage, core::MediaError> decode_still_file(const std::filesystem::path& path,
                                                                               StillFormat format);
[[nodiscard]] std::expected<std::pair<std::uint32_t, std::uint32_t>, core::MediaError> read_still_size(
    const std::filesystem::path& path, StillFormat format);

}  // namespace tarvine::decoder
