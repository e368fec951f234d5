#pragma once

// The project as the UI reads it: plain rows, filled by the preview worker's
// publishing step from one projection and handed to the UI thread as one
// immutable value. Deliberately free of Qt so that the worker and the pure
// timeline queries can build and read them without the toolkit.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tarvine/core/time.hpp"
#include "tarvine/models/kinds.hpp"
#include "tarvine/models/text_style.hpp"
#include "tarvine/models/transform.hpp"
#include "tarvine/models/values.hpp"

namespace tarvine::desktop::ui_contract {

// Every int the rows take from a 64-bit model value goes through this.
[[nodiscard]] constexpr std::int32_t saturate_i32(std::int64_t v) noexcept {
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// An opaque colour of the rows (alpha included).
using RowColor = models::Rgba;

// What a clip row shows or plays, as the canvas queries need to tell them
// apart (media with or without picture, and each generator kind).
enum class ClipSourceKind : std::uint8_t {
    Media,
    Text,
    SolidColor,
    Shape,
    Sticker,
    Lottie,
    Effect,
    Filter,
    Adjustment,
};

struct MediaPoolRowData {
    std::string id;             // MediaId in decimal
    std::string name;           // display name of the stored path
    std::string path;           // the stored path's display text
    std::string duration_text;  // "04:07", "1:02:03" or empty
    std::int32_t duration_frames = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool has_audio = false;
    bool audio_only = false;
    bool is_image = false;
    bool missing = false;
    std::int32_t use_count = 0;
    // The thumbnail is the UI thread's own cache entry, looked up there by id.
};

struct ClipRowData {
    std::string id;          // ClipId in decimal
    std::string link_group;  // LinkId in decimal; empty when not linked
    // The clip's timeline range exactly as the model holds it.
    core::RationalTime start;
    core::RationalTime duration;
    // The same range in whole timeline ticks (saturated).
    std::int32_t start_tick = 0;
    std::int32_t duration_ticks = 0;
    // How far the clip can still grow before its start and after its end.
    std::int32_t head_room = 0;
    std::int32_t tail_room = 0;
    // Timeline ticks of the clip's detected beats, ascending.
    std::vector<std::int32_t> beat_ticks;
    // The transform with its keyframes; keyframe ticks are clip-local.
    models::AnimatedTransform transform;
    ClipSourceKind source_kind = ClipSourceKind::Media;
    // Natural size of the picture: the media's stored size, or the size the
    // projection measured for a generated clip (0 when unknown).
    std::int32_t natural_width = 0;
    std::int32_t natural_height = 0;
    bool has_video = false;  // media with a picture stream or a still
    bool is_image = false;
    bool has_audio = false;
    bool is_text = false;
    models::TextAlignH text_align_h = models::TextAlignH::Center;
    models::TextAlignV text_align_v = models::TextAlignV::Middle;
};

struct TransitionRowData {
    std::string name;
    std::string clip_id;  // the left clip
    std::string transition_id;
    std::int32_t cut_tick = 0;
    std::int32_t duration = 0;
};

struct TrackRowData {
    std::vector<ClipRowData> clips;  // by timeline start
    std::vector<TransitionRowData> transitions;
    std::string id;
    std::string name;
    RowColor color;
    std::int32_t kind = 0;  // TrackKind index, Video 0 ... Adjustment 6
    bool duck_source = false;
    bool enabled = true;
    bool main = false;
    bool locked = false;
    bool muted = false;
    bool pinned = false;
};

struct MarkerRowData {
    std::string color_key;  // "teal" ... "green"
    std::string id;
    std::string name;
    RowColor color;
    std::int32_t tick = 0;
};

struct ProjectViewData {
    std::vector<MediaPoolRowData> media;        // ascending MediaId
    std::vector<MediaPoolRowData> audio_media;  // the audio-only rows of `media`
    std::string agent_rules;
    std::string project_id;
    std::string name;
    std::string sequence_id;
    std::string sequence_name;
    std::int32_t frame_rate_num = 0;
    std::int32_t frame_rate_den = 0;
    std::vector<MarkerRowData> markers;
    std::vector<TrackRowData> tracks;  // last track of the order first, no Filter tracks
    std::int32_t canvas_aspect = 0;
    RowColor canvas_background;
    float canvas_width = 0.0F;
    float canvas_height = 0.0F;
    // The record's one further flag; the projection always leaves it false.
    bool placeholder = false;
};

// Published views are shared read-only between the UI thread's copies.
using ProjectViewPtr = std::shared_ptr<const ProjectViewData>;

}  // namespace tarvine::desktop::ui_contract
