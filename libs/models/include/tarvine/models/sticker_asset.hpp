#pragma once

// The built-in stickers. A sticker clip stores only the asset name; its label,
// picture, natural size and whether it moves come from this constant table.

#include <cstdint>
#include <span>
#include <string_view>

namespace tarvine::models {

struct StickerAsset {
    std::string_view name;  // stored in project files
    std::string_view label;
    // The encoded picture: 8-bit RGBA PNG for still stickers; a looping GIF89a
    // or animated PNG for the animated ones.
    std::span<const std::uint8_t> image;
    std::uint32_t width;
    std::uint32_t height;
    bool animated;  // the picture has several frames
};

// Every built-in sticker, in the order the sticker library lists them.
[[nodiscard]] std::span<const StickerAsset> sticker_assets() noexcept;

// The sticker whose name equals `name` byte for byte, or nullptr.
[[nodiscard]] const StickerAsset* sticker_asset(std::string_view name) noexcept;

}  // namespace tarvine::models
