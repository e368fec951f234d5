#include "tarvine/models/kinds.hpp"

#include <array>
#include <ostream>

namespace tarvine::models {

namespace {
constexpr std::array<std::string_view, 7> kTrackKindNames = {
    "Video", "Audio", "Text", "Sticker", "Effect", "Filter", "Adjustment"};
constexpr std::array<std::string_view, 4> kSlotMediaNames = {"Any", "VideoOnly", "ImageOnly",
                                                             "AudioOnly"};
constexpr std::array<std::string_view, 4> kSlotMediaFileNames = {"any", "video_only",
                                                                 "image_only", "audio_only"};
constexpr std::array<std::string_view, 3> kSuppliedNames = {"Video", "Audio", "Image"};
}  // namespace

std::string_view to_string(TrackKind k) { return kTrackKindNames[static_cast<std::size_t>(k)]; }
std::string_view to_string(SlotMedia k) { return kSlotMediaNames[static_cast<std::size_t>(k)]; }
std::string_view to_string(SuppliedMedia k) { return kSuppliedNames[static_cast<std::size_t>(k)]; }
std::string_view file_name(SlotMedia k) { return kSlotMediaFileNames[static_cast<std::size_t>(k)]; }

std::optional<SlotMedia> slot_media_from_file_name(std::string_view name) {
    for (std::size_t i = 0; i < kSlotMediaFileNames.size(); ++i) {
        if (kSlotMediaFileNames[i] == name) {
            return static_cast<SlotMedia>(i);
        }
    }
    return std::nullopt;
}

std::optional<TrackKind> track_kind_from_name(std::string_view name) {
    for (std::size_t i = 0; i < kTrackKindNames.size(); ++i) {
        if (kTrackKindNames[i] == name) {
            return static_cast<TrackKind>(i);
        }
    }
    return std::nullopt;
}

std::ostream& operator<<(std::ostream& os, TrackKind k) { return os << to_string(k); }
std::ostream& operator<<(std::ostream& os, SlotMedia k) { return os << to_string(k); }
std::ostream& operator<<(std::ostream& os, SuppliedMedia k) { return os << to_string(k); }

}  // namespace tarvine::models
