#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string_view>

namespace tarvine::models {

enum class TrackKind : std::uint8_t { Video, Audio, Text, Sticker, Effect, Filter, Adjustment };

// What a template fill slot accepts.
enum class SlotMedia : std::uint8_t { Any, VideoOnly, ImageOnly, AudioOnly };

// How the media supplied for a template slot is classed.
enum class SuppliedMedia : std::uint8_t { Video, Audio, Image };

// Variant names, which are also the display forms.
[[nodiscard]] std::string_view to_string(TrackKind k);
[[nodiscard]] std::string_view to_string(SlotMedia k);
[[nodiscard]] std::string_view to_string(SuppliedMedia k);

// Project-file names of SlotMedia: "any", "video_only", "image_only", "audio_only".
[[nodiscard]] std::string_view file_name(SlotMedia k);
[[nodiscard]] std::optional<SlotMedia> slot_media_from_file_name(std::string_view name);
[[nodiscard]] std::optional<TrackKind> track_kind_from_name(std::string_view name);

std::ostream& operator<<(std::ostream& os, TrackKind k);
std::ostream& operator<<(std::ostream& os, SlotMedia k);
std::ostream& operator<<(std::ostream& os, SuppliedMedia k);

}  // namespace tarvine::models
