#pragma once

// Where a clip stands on the preview canvas and what its transform becomes
// while the user drags it: move (with centre snapping), scale, rotate (with
// right-angle snapping) and anchor, its motion path, hit tests, selection
// handles and the placement of the sprite that stands in for it during a
// drag. Pure functions of the published rows; answers never hold NaN, and a
// clip that cannot be edited, or a degenerate canvas, viewport, pointer or
// pan, gives the not-valid answer.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvine/models/transform.hpp"
#include "ui_contract/project_view_data.hpp"

namespace tarvine::desktop::preview_geometry {

using ui_contract::ClipRowData;
using ui_contract::ProjectViewData;

// The preview panel: its size, the preview's zoom (1 = fit) and pan, all in
// the panel's logical pixels.
struct Viewport {
    double width = 0.0;
    double height = 0.0;
    double zoom = 1.0;
    double pan_x = 0.0;
    double pan_y = 0.0;
};

struct Point {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const Point&) const = default;
};

// Canvas pixel p is on screen at origin + k * p.
struct CanvasMapping {
    double canvas_width = 1.0;
    double canvas_height = 1.0;
    double k = 1.0;
    Point origin;

    [[nodiscard]] Point to_screen(Point p) const { return {origin.x + k * p.x, origin.y + k * p.y}; }
    [[nodiscard]] Point to_canvas(Point s) const { return {(s.x - origin.x) / k, (s.y - origin.y) / k}; }
};

[[nodiscard]] std::optional<CanvasMapping> canvas_mapping(const ProjectViewData& view, const Viewport& viewport);

// A clip found for editing, with its transform evaluated at a tick.
struct ClipAtTick {
    const ClipRowData* clip = nullptr;
    std::int32_t track_index = 0;
    std::string_view track_id;
    std::int64_t local_tick = 0;  // the tick clamped into the clip, from its start
    models::ClipTransform transform;
};

// The clip by id among the tracks that are not Audio, are enabled and are
// not locked, when it is a picture clip; its transform sampled at the tick
// clamped into its range.
[[nodiscard]] std::optional<ClipAtTick> clip_transform_at(const ProjectViewData& view, std::string_view clip_id,
                                                          std::int64_t tick);

// The answer of the gesture callbacks. Not valid: every field 0.
struct TransformPreview {
    float anchor_x = 0.0F;
    float anchor_y = 0.0F;
    float centre_x = 0.0F;
    float centre_y = 0.0F;
    float opacity = 0.0F;
    float position_x = 0.0F;
    float position_y = 0.0F;
    float rotation = 0.0F;
    float scale_x = 0.0F;
    float scale_y = 0.0F;
    bool changed = false;
    bool snapped_x = false;
    bool snapped_y = false;
    bool valid = false;
    bool operator==(const TransformPreview&) const = default;
};

// The clip's box on the canvas: its anchor point, size, rotation and the
// centre of the box, in canvas pixels.
struct Box {
    Point anchor_point;
    Point centre;
    double width = 0.0;
    double height = 0.0;
    double rotation = 0.0;  // degrees, clockwise on screen
    Point text_shift;
    // Top-left, top-right, bottom-right, bottom-left.
    [[nodiscard]] std::array<Point, 4> corners() const;
    [[nodiscard]] bool contains(Point p) const;
};

// The box of a clip row under a transform (the text alignment shift
// included); the base size is the picture fitted inside the canvas for
// media, the measured size (else the canvas) for generated clips.
[[nodiscard]] Box clip_box(const ClipRowData& clip, const models::ClipTransform& t, const CanvasMapping& m);

[[nodiscard]] TransformPreview move_gesture(const ProjectViewData& view, std::string_view clip_id, std::int64_t tick,
                                            Point start, Point now, const Viewport& viewport, double snap_distance);
[[nodiscard]] TransformPreview scale_gesture(const ProjectViewData& view, std::string_view clip_id, std::int64_t tick,
                                             Point start, Point now, const Viewport& viewport);
[[nodiscard]] TransformPreview rotate_gesture(const ProjectViewData& view, std::string_view clip_id, std::int64_t tick,
                                              Point start, Point now, const Viewport& viewport, double snap_angle);
[[nodiscard]] TransformPreview anchor_gesture(const ProjectViewData& view, std::string_view clip_id, std::int64_t tick,
                                              Point pointer, const Viewport& viewport);

// Degrees into (-180, 180]; -180 becomes 180.
[[nodiscard]] double wrap_degrees(double d);

struct PathPoint {
    double x = 0.0;
    double y = 0.0;
    std::int64_t tick = 0;  // clip-local keyframe tick
    bool selected = false;
    bool operator==(const PathPoint&) const = default;
};

struct MotionPath {
    std::string path;
    std::vector<PathPoint> points;
    bool valid = false;
};

// Live edits of one position keyframe, applied to a copy before sampling.
enum class PathEdit : std::int32_t { None = 0, Value = 1, OutTangent = 2, InTangent = 3 };

// Applies a live edit to the keyframe at `tick` of a copy of the keyframes:
// its value, or one tangent keeping the other (which defaults to (0.08, 0)
// outgoing and (-0.08, 0) incoming); with `mirror` the other becomes the
// negated edit. Nothing happens without a keyframe at that tick.
void apply_path_edit(std::vector<models::Keyframe<models::Vec2>>& keys, PathEdit edit, std::int64_t tick,
                     models::Vec2 value, bool mirror);

// Ticks of keyframes (selected, edit) are clip-local, as the keyframes are.
[[nodiscard]] MotionPath motion_path(const ProjectViewData& view, std::string_view clip_id, const Viewport& viewport,
                                     std::int64_t selected_tick, std::int32_t edit_mode, std::int64_t edit_tick,
                                     Point edit_value, bool mirror);

struct HandleValue {
    double x = 0.0;
    double y = 0.0;
    bool valid = false;
    bool operator==(const HandleValue&) const = default;
};

// Handle kind 0 is a keyframe (its position value), any other a tangent (the
// offset from the keyframe at keyframe_tick).
[[nodiscard]] HandleValue motion_path_handle(const ProjectViewData& view, std::string_view clip_id,
                                             std::int64_t tick, Point pointer, const Viewport& viewport,
                                             std::int32_t handle_kind, std::int64_t keyframe_tick);

struct ClipHit {
    std::string clip_id;
    std::string track_id;
    bool operator==(const ClipHit&) const = default;
};

[[nodiscard]] std::optional<ClipHit> hit_test(const ProjectViewData& view, std::int64_t tick, Point pointer,
                                              const Viewport& viewport);
[[nodiscard]] bool point_in_clip(const ProjectViewData& view, std::string_view clip_id, std::int64_t tick,
                                 Point pointer, const Viewport& viewport);

struct Overlay {
    Point anchor;
    std::array<Point, 4> corners{};  // top-left, top-right, bottom-right, bottom-left
    bool valid = false;
    bool operator==(const Overlay&) const = default;
};

// `live` (when valid) replaces the evaluated anchor, position, scale and
// rotation.
[[nodiscard]] Overlay clip_overlay(const ProjectViewData& view, std::string_view clip_id, std::int64_t tick,
                                   const Viewport& viewport, const std::optional<TransformPreview>& live);

struct SpritePlacement {
    double width = 0.0;     // the box width on screen
    double offset_x = 0.0;  // of the anchor from where it was, screen pixels
    double offset_y = 0.0;
    double rotation = 0.0;  // relative to the rotation before the gesture
    double scale = 0.0;     // new box width over the old one
    bool valid = false;
    bool operator==(const SpritePlacement&) const = default;
};

[[nodiscard]] SpritePlacement gesture_sprite(const ProjectViewData& view, std::string_view clip_id,
                                             std::int64_t tick, const Viewport& viewport,
                                             const std::optional<TransformPreview>& live);

}  // namespace tarvine::desktop::preview_geometry
