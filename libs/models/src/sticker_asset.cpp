#include "tarvine/models/sticker_asset.hpp"

namespace tarvine::models {

namespace {

// kHeartImage ... kHeartBeatImage, drawn and encoded at build time.
#include "sticker_images.inc"

constexpr StickerAsset kStickers[] = {
    {"heart", "Heart", kHeartImage, 256, 256, false},
    {"star", "Star", kStarImage, 256, 256, false},
    {"smiley", "Smiley", kSmileyImage, 256, 256, false},
    {"bolt", "Lightning Bolt", kBoltImage, 256, 256, false},
    {"bubble", "Speech Bubble", kBubbleImage, 256, 256, false},
    {"flower", "Flower", kFlowerImage, 256, 256, false},
    {"star_spin", "Spinning Star", kStarSpinImage, 128, 128, true},
    {"heart_beat", "Beating Heart", kHeartBeatImage, 128, 128, true},
};

}  // namespace

std::span<const StickerAsset> sticker_assets() noexcept { return kStickers; }

const StickerAsset* sticker_asset(std::string_view name) noexcept {
    for (const StickerAsset& s : kStickers) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

}  // namespace tarvine::models
