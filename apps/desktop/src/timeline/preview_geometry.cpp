#include "timeline/preview_geometry.hpp"

#include "timeline/clip_lookup.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace tarvine::desktop::preview_geometry {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEpsilon = 1.1920929e-7;  // the 32-bit float epsilon
constexpr double kMinScale = 0.05;
constexpr std::int32_t kAudioTrack = 1;
constexpr std::size_t kSamplesPerSegment = 24;
constexpr std::size_t kMaxSamples = 479;
constexpr models::Vec2 kDefaultOut{0.08F, 0.0F};
constexpr models::Vec2 kDefaultIn{-0.08F, 0.0F};

bool finite(double v) { return std::isfinite(v); }
bool finite(Point p) { return finite(p.x) && finite(p.y); }

double radians(double degrees) { return degrees * kPi / 180.0; }

// Clockwise on screen (+y down).
Point rotate(Point v, double degrees) {
    const double r = radians(degrees);
    const double c = std::cos(r);
    const double s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

bool is_picture(const ClipRowData& c) {
    switch (c.source_kind) {
        case ui_contract::ClipSourceKind::Media: return c.has_video || c.is_image;
        case ui_contract::ClipSourceKind::Text:
        case ui_contract::ClipSourceKind::SolidColor:
        case ui_contract::ClipSourceKind::Shape:
        case ui_contract::ClipSourceKind::Sticker: return true;
        default: return false;
    }
}

bool editable(const ui_contract::TrackRowData& t) { return t.kind != kAudioTrack && t.enabled && !t.locked; }

bool active_at(const ClipRowData& c, std::int64_t tick) {
    return c.start_tick <= tick && tick < static_cast<std::int64_t>(c.start_tick) + c.duration_ticks;
}

models::ClipTransform sample(const ClipRowData& c, std::int64_t tick, std::int64_t* local) {
    return timeline_ui::keyframe_lane_view(c, tick, local);
}

models::ClipTransform with_live(models::ClipTransform t, const std::optional<TransformPreview>& live) {
    if (live && live->valid) {
        t.anchor_point = {live->anchor_x, live->anchor_y};
        t.position = {live->position_x, live->position_y};
        t.scale = {live->scale_x, live->scale_y};
        t.rotation = live->rotation;
    }
    return t;
}

// Everything a gesture needs: the mapping, the clip and its box now.
struct Subject {
    CanvasMapping map;
    ClipAtTick clip;
    Box box;
};

std::optional<Subject> subject(const ProjectViewData& view, std::string_view clip_id, std::int64_t tick,
                               const Viewport& viewport) {
    const std::optional<CanvasMapping> map = canvas_mapping(view, viewport);
    if (!map) return std::nullopt;
    const std::optional<ClipAtTick> clip = clip_transform_at(view, clip_id, tick);
    if (!clip) return std::nullopt;
    return Subject{*map, *clip, clip_box(*clip->clip, clip->transform, *map)};
}

TransformPreview preview_of(const models::ClipTransform& t) {
    TransformPreview p;
    p.anchor_x = t.anchor_point.x;
    p.anchor_y = t.anchor_point.y;
    p.opacity = t.opacity;
    p.position_x = t.position.x;
    p.position_y = t.position.y;
    p.rotation = t.rotation;
    p.scale_x = t.scale.x;
    p.scale_y = t.scale.y;
    p.valid = true;
    return p;
}

// Appends v with two decimals. Up to 480 points are written on every
// pointer move, so the common range is written by hand; the rest (far
// off-screen points) goes through fmt.
void append_fixed2(std::string& out, double v) {
    if (!(std::abs(v) < 1e15)) {
        fmt::format_to(std::back_inserter(out), "{:.2f}", v);
        return;
    }
    std::int64_t hundredths = std::llround(v * 100.0);
    if (hundredths < 0) {
        out += '-';
        hundredths = -hundredths;
    }
    char digits[24];
    int n = 0;
    std::int64_t whole = hundredths / 100;
    do {
        digits[n++] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    while (n > 0) out += digits[--n];
    const auto cents = static_cast<int>(hundredths % 100);
    out += '.';
    out += static_cast<char>('0' + cents / 10);
    out += static_cast<char>('0' + cents % 10);
}

// A result that is not a number anywhere is no answer at all.
TransformPreview checked(const TransformPreview& p) {
    const float fields[] = {p.anchor_x, p.anchor_y, p.centre_x, p.centre_y, p.opacity,
                            p.position_x, p.position_y, p.rotation, p.scale_x, p.scale_y};
    for (const float f : fields) {
        if (!std::isfinite(f)) return {};
    }
    return p;
}

}  // namespace

std::optional<CanvasMapping> canvas_mapping(const ProjectViewData& view, const Viewport& v) {
    if (!finite(v.width) || !finite(v.height) || !finite(v.pan_x) || !finite(v.pan_y)) return std::nullopt;
    const auto side = [](float s) { return std::isfinite(s) ? std::max(1.0, std::round(static_cast<double>(s))) : 1.0; };
    CanvasMapping m;
    m.canvas_width = side(view.canvas_width);
    m.canvas_height = side(view.canvas_height);
    const double z = finite(v.zoom) ? std::max(v.zoom, 0.01) : 1.0;
    // A panel without area (collapsed, or not laid out yet) shows no canvas
    // to edit on.
    if (!(v.width > 0.0) || !(v.height > 0.0)) return std::nullopt;
    const double fit = std::min(v.width / m.canvas_width, v.height / m.canvas_height);
    m.k = z * fit;
    if (!(m.k > 0.0) || !finite(m.k)) return std::nullopt;
    m.origin = {(v.width - m.canvas_width * m.k) / 2.0 + v.pan_x, (v.height - m.canvas_height * m.k) / 2.0 + v.pan_y};
    return m;
}

std::optional<ClipAtTick> clip_transform_at(const ProjectViewData& view, std::string_view clip_id, std::int64_t tick) {
    const std::optional<timeline_ui::ClipRowRef> found = timeline_ui::find_clip_row(view, clip_id);
    if (!found || !editable(*found->track) || !is_picture(*found->row)) return std::nullopt;
    ClipAtTick out;
    out.clip = found->row;
    out.track_index = found->track_index;
    out.track_id = found->track->id;
    out.transform = sample(*found->row, tick, &out.local_tick);
    return out;
}

std::array<Point, 4> Box::corners() const {
    const double hw = width / 2.0;
    const double hh = height / 2.0;
    const Point offsets[4] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    std::array<Point, 4> out{};
    for (std::size_t i = 0; i < 4; ++i) {
        const Point r = rotate(offsets[i], rotation);
        out[i] = {centre.x + r.x, centre.y + r.y};
    }
    return out;
}

bool Box::contains(Point p) const {
    const Point local = rotate({p.x - centre.x, p.y - centre.y}, -rotation);
    return std::abs(local.x) <= std::abs(width) / 2.0 && std::abs(local.y) <= std::abs(height) / 2.0;
}

Box clip_box(const ClipRowData& clip, const models::ClipTransform& t, const CanvasMapping& m) {
    const double cw = m.canvas_width;
    const double ch = m.canvas_height;
    double base_w = 0.0;
    double base_h = 0.0;
    const double nw = clip.natural_width;
    const double nh = clip.natural_height;
    if (clip.source_kind == ui_contract::ClipSourceKind::Media) {
        // Fitted inside the canvas; media whose size is unknown has no box.
        if (nw > 0.0 && nh > 0.0) {
            const double s = std::min(cw / nw, ch / nh);
            base_w = nw * s;
            base_h = nh * s;
        }
    } else if (nw > 0.0 && nh > 0.0) {
        base_w = nw;
        base_h = nh;
    } else {
        base_w = cw;
        base_h = ch;
    }
    Box b;
    b.width = base_w * t.scale.x;
    b.height = base_h * t.scale.y;
    b.rotation = t.rotation;
    if (clip.is_text) {
        using models::TextAlignH;
        using models::TextAlignV;
        b.text_shift.x = clip.text_align_h == TextAlignH::Right  ? (cw - b.width) / 2.0
                         : clip.text_align_h == TextAlignH::Left ? (b.width - cw) / 2.0
                                                                 : 0.0;
        b.text_shift.y = clip.text_align_v == TextAlignV::Bottom ? (ch - b.height) / 2.0
                         : clip.text_align_v == TextAlignV::Top  ? (b.height - ch) / 2.0
                                                                 : 0.0;
    }
    b.anchor_point = {cw * (0.5 + t.position.x) + b.text_shift.x, ch * (0.5 + t.position.y) + b.text_shift.y};
    const Point from_centre = rotate({(t.anchor_point.x - 0.5) * b.width, (t.anchor_point.y - 0.5) * b.height},
                                     b.rotation);
    b.centre = {b.anchor_point.x - from_centre.x, b.anchor_point.y - from_centre.y};
    return b;
}

double wrap_degrees(double d) {
    double r = std::fmod(d, 360.0);
    if (r <= -180.0) r += 360.0;
    if (r > 180.0) r -= 360.0;
    return r;
}

TransformPreview move_gesture(const ProjectViewData& view, std::string_view clip_id, std::int64_t tick, Point start,
                              Point now, const Viewport& viewport, double snap_distance) {
    if (!finite(start) || !finite(now)) return {};
    const std::optional<Subject> s = subject(view, clip_id, tick, viewport);
    if (!s) return {};
    const CanvasMapping& m = s->map;
    const double cx = m.canvas_width / 2.0;
    const double cy = m.canvas_height / 2.0;
    Point p{s->box.anchor_point.x + (now.x - start.x) / m.k, s->box.anchor_point.y + (now.y - start.y) / m.k};
    const double reach = finite(snap_distance) ? snap_distance / m.k : 0.0;
    TransformPreview out = preview_of(s->clip.transform);
    if (std::abs(p.x - cx) <= reach) {
        p.x = cx;
        out.snapped_x = true;
    }
    if (std::abs(p.y - cy) <= reach) {
        p.y = cy;
        out.snapped_y = true;
    }
    out.position_x = static_cast<float>((p.x - s->box.text_shift.x - cx) / m.canvas_width);
    out.position_y = static_cast<float>((p.y - s->box.text_shift.y - cy) / m.canvas_height);
    const Point centre = m.to_screen({cx, cy});
    out.centre_x = static_cast<float>(centre.x);
    out.centre_y = static_cast<float>(centre.y);
    out.changed = out.position_x != s->clip.transform.position.x || out.position_y != s->clip.transform.position.y;
    return checked(out);
}

TransformPreview scale_gesture(const ProjectViewData& view, std::string_view clip_id, std::int64_t tick, Point start,
                               Point now, const Viewport& viewport) {
    if (!finite(start) || !finite(now)) return {};
    const std::optional<Subject> s = subject(view, clip_id, tick, viewport);
    if (!s) return {};
    const Point a = s->map.to_screen(s->box.anchor_point);
    const double d0 = std::hypot(start.x - a.x, start.y - a.y);
    if (!(d0 > kEpsilon)) return {};
    const double d1 = std::hypot(now.x - a.x, now.y - a.y);
    const auto scale = static_cast<float>(std::max(s->clip.transform.scale.x * d1 / d0, kMinScale));
    TransformPreview out = preview_of(s->clip.transform);
    out.scale_x = scale;
    out.scale_y = scale;
    out.changed = scale != s->clip.transform.scale.x;
    return checked(out);
}

TransformPreview rotate_gesture(const ProjectViewData& view, std::string_view clip_id, std::int64_t tick, Point start,
                                Point now, const Viewport& viewport, double snap_angle) {
    if (!finite(start) || !finite(now)) return {};
    const std::optional<Subject> s = subject(view, clip_id, tick, viewport);
    if (!s) return {};
    const Point a = s->map.to_screen(s->box.anchor_point);
    const double change =
        (std::atan2(now.y - a.y, now.x - a.x) - std::atan2(start.y - a.y, start.x - a.x)) * 180.0 / kPi;
    const double u = wrap_degrees(s->clip.transform.rotation + change);
    const double w = wrap_degrees(std::round(u / 90.0) * 90.0);
    const double result = std::abs(wrap_degrees(u - w)) <= snap_angle ? w : u;
    TransformPreview out = preview_of(s->clip.transform);
    out.rotation = static_cast<float>(result);
    out.changed = out.rotation != s->clip.transform.rotation;
    return checked(out);
}

TransformPreview anchor_gesture(const ProjectViewData& view, std::string_view clip_id, std::int64_t tick,
                                Point pointer, const Viewport& viewport) {
    if (!finite(pointer)) return {};
    const std::optional<Subject> s = subject(view, clip_id, tick, viewport);
    if (!s) return {};
    const Box& b = s->box;
    // A box without size (media whose size is unknown) has no own frame to
    // put an anchor in.
    if (!(std::abs(b.width) > kEpsilon) || !(std::abs(b.height) > kEpsilon)) return {};
    const CanvasMapping& m = s->map;
    const Point q = m.to_canvas(pointer);
    const Point local = rotate({q.x - b.centre.x, q.y - b.centre.y}, -b.rotation);
    TransformPreview out = preview_of(s->clip.transform);
    // The text shift stays the same (the box keeps its size), so taking it
    // out keeps the anchor point under the pointer for text clips too.
    out.position_x = static_cast<float>((q.x - b.text_shift.x - m.canvas_width / 2.0) / m.canvas_width);
    out.position_y = static_cast<float>((q.y - b.text_shift.y - m.canvas_height / 2.0) / m.canvas_height);
    out.anchor_x = static_cast<float>(local.x / b.width + 0.5);
    out.anchor_y = static_cast<float>(local.y / b.height + 0.5);
    const models::ClipTransform& t = s->clip.transform;
    out.changed = out.anchor_x != t.anchor_point.x || out.anchor_y != t.anchor_point.y ||
                  out.position_x != t.position.x || out.position_y != t.position.y;
    return checked(out);
}

void apply_path_edit(std::vector<models::Keyframe<models::Vec2>>& keys, PathEdit edit, std::int64_t tick,
                     models::Vec2 value, bool mirror) {
    const auto at = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.tick == tick; });
    if (at == keys.end()) return;
    const models::Vec2 mirrored{-value.x, -value.y};
    const models::SpatialTangents old = at->tangents.value_or(models::SpatialTangents{kDefaultOut, kDefaultIn});
    switch (edit) {
        case PathEdit::Value: at->value = value; break;
        case PathEdit::OutTangent: at->tangents = models::SpatialTangents{value, mirror ? mirrored : old.in_t}; break;
        case PathEdit::InTangent: at->tangents = models::SpatialTangents{mirror ? mirrored : old.out_t, value}; break;
        default: break;
    }
}

MotionPath motion_path(const ProjectViewData& view, std::string_view clip_id, const Viewport& viewport,
                       std::int64_t selected_tick, std::int32_t edit_mode, std::int64_t edit_tick, Point edit_value,
                       bool mirror) {
    const std::optional<CanvasMapping> m = canvas_mapping(view, viewport);
    if (!m) return {};
    const std::optional<ClipAtTick> clip = clip_transform_at(view, clip_id, 0);
    if (!clip) return {};
    const models::Param<models::Vec2>& original = clip->clip->transform.position;
    if (original.keyframes() == nullptr || original.keyframes()->empty()) return {};

    models::Param<models::Vec2> position = original;
    std::vector<models::Keyframe<models::Vec2>>& keys = *position.keyframes();
    if (finite(edit_value)) {
        apply_path_edit(keys, static_cast<PathEdit>(edit_mode), edit_tick,
                        {static_cast<float>(edit_value.x), static_cast<float>(edit_value.y)}, mirror);
    }

    const auto screen = [&](models::Vec2 v) {
        return m->to_screen({m->canvas_width * (0.5 + v.x), m->canvas_height * (0.5 + v.y)});
    };
    MotionPath out;
    out.valid = true;
    const std::size_t segments = keys.size() - 1;
    std::size_t per_segment = kSamplesPerSegment;
    if (segments > 0 && per_segment * segments > kMaxSamples) per_segment = std::max<std::size_t>(2, kMaxSamples / segments);
    out.path.reserve((segments * per_segment + 1) * 18);
    bool first = true;
    const auto put = [&](Point p) {
        out.path += first ? "M " : " L ";
        first = false;
        append_fixed2(out.path, p.x);
        out.path += ' ';
        append_fixed2(out.path, p.y);
    };
    for (std::size_t i = 0; i < segments; ++i) {
        const double from = static_cast<double>(keys[i].tick);
        const double span = static_cast<double>(keys[i + 1].tick) - from;
        for (std::size_t j = 0; j < per_segment; ++j) {
            put(screen(position.value_at(from + span * static_cast<double>(j) / static_cast<double>(per_segment))));
        }
    }
    put(screen(keys.back().value));
    out.points.reserve(keys.size());
    for (const auto& k : keys) {
        const Point p = screen(k.value);
        out.points.push_back({p.x, p.y, k.tick, k.tick == selected_tick});
    }
    return out;
}

HandleValue motion_path_handle(const ProjectViewData& view, std::string_view clip_id, std::int64_t tick, Point pointer,
                               const Viewport& viewport, std::int32_t handle_kind, std::int64_t keyframe_tick) {
    if (!finite(pointer)) return {};
    const std::optional<Subject> s = subject(view, clip_id, tick, viewport);
    if (!s) return {};
    const Point q = s->map.to_canvas(pointer);
    const double x = q.x / s->map.canvas_width - 0.5;
    const double y = q.y / s->map.canvas_height - 0.5;
    if (handle_kind == 0) return {x, y, true};
    const auto* keys = s->clip.clip->transform.position.keyframes();
    if (keys == nullptr) return {};
    for (const auto& k : *keys) {
        if (k.tick == keyframe_tick) return {x - k.value.x, y - k.value.y, true};
    }
    return {};
}

std::optional<ClipHit> hit_test(const ProjectViewData& view, std::int64_t tick, Point pointer,
                                const Viewport& viewport) {
    if (!finite(pointer)) return std::nullopt;
    const std::optional<CanvasMapping> m = canvas_mapping(view, viewport);
    if (!m) return std::nullopt;
    const Point q = m->to_canvas(pointer);
    if (q.x < 0.0 || q.y < 0.0 || q.x > m->canvas_width || q.y > m->canvas_height) return std::nullopt;
    for (const auto& track : view.tracks) {
        if (!editable(track)) continue;
        for (const auto& c : track.clips) {
            if (!active_at(c, tick) || !is_picture(c)) continue;
            if (clip_box(c, sample(c, tick, nullptr), *m).contains(q)) return ClipHit{c.id, track.id};
        }
    }
    return std::nullopt;
}

bool point_in_clip(const ProjectViewData& view, std::string_view clip_id, std::int64_t tick, Point pointer,
                   const Viewport& viewport) {
    if (!finite(pointer)) return false;
    const std::optional<Subject> s = subject(view, clip_id, tick, viewport);
    if (!s || !active_at(*s->clip.clip, tick)) return false;
    return s->box.contains(s->map.to_canvas(pointer));
}

Overlay clip_overlay(const ProjectViewData& view, std::string_view clip_id, std::int64_t tick,
                     const Viewport& viewport, const std::optional<TransformPreview>& live) {
    const std::optional<Subject> s = subject(view, clip_id, tick, viewport);
    if (!s || !active_at(*s->clip.clip, tick)) return {};
    const Box b = clip_box(*s->clip.clip, with_live(s->clip.transform, live), s->map);
    Overlay out;
    out.anchor = s->map.to_screen(b.anchor_point);
    const std::array<Point, 4> corners = b.corners();
    for (std::size_t i = 0; i < 4; ++i) out.corners[i] = s->map.to_screen(corners[i]);
    out.valid = finite(out.anchor) && std::all_of(out.corners.begin(), out.corners.end(),
                                                  [](Point p) { return finite(p); });
    return out.valid ? out : Overlay{};
}

SpritePlacement gesture_sprite(const ProjectViewData& view, std::string_view clip_id, std::int64_t tick,
                               const Viewport& viewport, const std::optional<TransformPreview>& live) {
    const std::optional<Subject> s = subject(view, clip_id, tick, viewport);
    if (!s) return {};
    const Box& before = s->box;
    const Box now = clip_box(*s->clip.clip, with_live(s->clip.transform, live), s->map);
    const double k = s->map.k;
    SpritePlacement out;
    out.width = now.width * k;
    out.offset_x = (now.anchor_point.x - before.anchor_point.x) * k;
    out.offset_y = (now.anchor_point.y - before.anchor_point.y) * k;
    out.rotation = now.rotation - before.rotation;
    out.scale = std::abs(before.width) <= kEpsilon ? 1.0 : now.width / before.width;
    out.valid = finite(out.width) && finite(out.offset_x) && finite(out.offset_y) && finite(out.rotation) &&
                finite(out.scale);
    return out.valid ? out : SpritePlacement{};
}

}  // namespace tarvine::desktop::preview_geometry
