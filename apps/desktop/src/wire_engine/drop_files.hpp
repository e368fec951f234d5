#pragma once

// Files dropped from the file manager and library drag payloads: which files
// are taken, where a drop lands on the timeline, and what a dragged library
// item generates. No Qt; the window hook feeds these.

#include <cstdint>
#include <optional>
#include <string_view>

#include "tarvine/models/generator.hpp"

namespace tarvine::desktop::wire_engine {

inline constexpr std::string_view kLogTarget = "tarvine_desktop::wire_engine";

// Video, audio and still-image extensions, compared after ASCII lower-casing.
[[nodiscard]] bool is_supported_drop_file(std::string_view path);
[[nodiscard]] bool is_audio_file(std::string_view path);

// What the hit test reads of the UI globals, in window coordinates.
struct DropHitInputs {
    bool launch_visible = false;
    bool preview_maximized = false;
    double area_x = 0.0;
    double area_y = 0.0;
    double area_width = 0.0;
    double area_height = 0.0;
    double tracks_origin_x = 0.0;
    double tracks_origin_y = 0.0;
    double row_height = 0.0;
    double zoom = 0.0;  // pixels per tick
    double scroll_x = 0.0;
    double scroll_y = 0.0;
};

struct DropTarget {
    std::int64_t row = 0;  // -1: above the first track
    std::int64_t tick = 0;
    bool operator==(const DropTarget&) const = default;
};

// The timeline row and frame under window point (x, y), or none when the
// point is not over a usable timeline.
[[nodiscard]] std::optional<DropTarget> drop_hit_test(const DropHitInputs& in, double x, double y);

// "sticker:<name>", "effect:...", "text", "rect", "ellipse", "solid"; any
// other payload, or a sticker the catalogue does not know, gives none.
[[nodiscard]] std::optional<models::Generator> generator_from_payload(std::string_view payload);

}  // namespace tarvine::desktop::wire_engine
