#include <optional>

#include "timeline/extent.hpp"
#include "timeline/preview_geometry.hpp"
#include "timeline_queries/convert.hpp"
#include "timeline_queries/install.hpp"
#include "timeline_queries/preview_records.hpp"
#include "ui_contract/shared_globals.hpp"

namespace tarvine::desktop::timeline_queries {

namespace {

namespace pg = preview_geometry;
using ui_contract::ProjectView;

pg::Viewport viewport(double width, double height, double zoom, double pan_x, double pan_y) {
    return {width, height, zoom, pan_x, pan_y};
}

QVariant preview(const pg::TransformPreview& p) {
    return QVariant::fromValue(TransformPreview{p.anchor_x, p.anchor_y, p.centre_x, p.centre_y, p.opacity,
                                                p.position_x, p.position_y, p.rotation, p.scale_x, p.scale_y,
                                                p.changed, p.snapped_x, p.snapped_y, p.valid});
}

// The live gesture answer handed back by the UI, when it is one.
std::optional<pg::TransformPreview> live_of(const QVariant& v) {
    if (v.metaType() != QMetaType::fromType<TransformPreview>()) return std::nullopt;
    const auto t = v.value<TransformPreview>();
    return pg::TransformPreview{t.anchor_x, t.anchor_y, t.centre_x, t.centre_y, t.opacity, t.position_x,
                                t.position_y, t.rotation, t.scale_x, t.scale_y, t.changed, t.snapped_x,
                                t.snapped_y, t.valid};
}

QPointF point(pg::Point p) { return {p.x, p.y}; }

}  // namespace

void install_preview_queries(ui_contract::SharedGlobals& globals) {
    globals.query().on_timeline_extent([](const ProjectView& view) {
        const timeline::Extent e = timeline::extent(view.data());
        return ui_contract::TimelineExtent{e.frames, e.rate_num, e.rate_den};
    });

    ui_contract::TimelineLayoutGlobal& layout = globals.timeline_layout();
    layout.on_clip_transform([](const ProjectView& view, const QString& clip_id, int tick) {
        const auto at = pg::clip_transform_at(view.data(), utf8(clip_id), tick);
        if (!at) return QVariant();
        const tarvine::models::ClipTransform& t = at->transform;
        return QVariant::fromValue(ClipTransformRow{
            text(at->clip->id), text(std::string(at->track_id)), at->track_index, at->clip->start_tick,
            at->clip->duration_ticks, static_cast<int>(at->local_tick), t.position.x, t.position.y,
            t.anchor_point.x, t.anchor_point.y, t.scale.x, t.scale.y, t.rotation, t.opacity});
    });
    layout.on_hit_test_clip([](const ProjectView& view, int tick, double x, double y, double vw, double vh,
                               double zoom, double pan_x, double pan_y) {
        const auto hit = pg::hit_test(view.data(), tick, {x, y}, viewport(vw, vh, zoom, pan_x, pan_y));
        return QVariant::fromValue(hit ? ClipHit{text(hit->clip_id), text(hit->track_id)} : ClipHit{});
    });
    layout.on_point_in_clip([](const ProjectView& view, const QString& clip_id, int tick, double x, double y,
                               double vw, double vh, double zoom, double pan_x, double pan_y) {
        return pg::point_in_clip(view.data(), utf8(clip_id), tick, {x, y}, viewport(vw, vh, zoom, pan_x, pan_y));
    });
    layout.on_rotate_gesture([](const ProjectView& view, const QString& clip_id, int tick, double sx, double sy,
                                double nx, double ny, double vw, double vh, double zoom, double pan_x, double pan_y,
                                double snap_angle) {
        return preview(pg::rotate_gesture(view.data(), utf8(clip_id), tick, {sx, sy}, {nx, ny},
                                          viewport(vw, vh, zoom, pan_x, pan_y), snap_angle));
    });
    layout.on_move_gesture([](const ProjectView& view, const QString& clip_id, int tick, double sx, double sy,
                              double nx, double ny, double vw, double vh, double zoom, double pan_x, double pan_y,
                              double snap_distance) {
        return preview(pg::move_gesture(view.data(), utf8(clip_id), tick, {sx, sy}, {nx, ny},
                                        viewport(vw, vh, zoom, pan_x, pan_y), snap_distance));
    });
    layout.on_scale_gesture([](const ProjectView& view, const QString& clip_id, int tick, double sx, double sy,
                               double nx, double ny, double vw, double vh, double zoom, double pan_x, double pan_y) {
        return preview(pg::scale_gesture(view.data(), utf8(clip_id), tick, {sx, sy}, {nx, ny},
                                         viewport(vw, vh, zoom, pan_x, pan_y)));
    });
    layout.on_anchor_gesture([](const ProjectView& view, const QString& clip_id, int tick, double x, double y,
                                double vw, double vh, double zoom, double pan_x, double pan_y) {
        return preview(
            pg::anchor_gesture(view.data(), utf8(clip_id), tick, {x, y}, viewport(vw, vh, zoom, pan_x, pan_y)));
    });
    layout.on_motion_path([](const ProjectView& view, const QString& clip_id, double vw, double vh, double zoom,
                             double pan_x, double pan_y, int selected_tick, int edit_mode, int edit_tick,
                             double edit_x, double edit_y, bool mirror) {
        const pg::MotionPath path = pg::motion_path(view.data(), utf8(clip_id), viewport(vw, vh, zoom, pan_x, pan_y),
                                                    selected_tick, edit_mode, edit_tick, {edit_x, edit_y}, mirror);
        QVariantList points;
        points.reserve(static_cast<qsizetype>(path.points.size()));
        for (const pg::PathPoint& p : path.points) {
            points.append(QVariant::fromValue(MotionPathPoint{p.x, p.y, static_cast<int>(p.tick), p.selected}));
        }
        return QVariant::fromValue(MotionPath{text(path.path), points, path.valid});
    });
    layout.on_motion_path_handle([](const ProjectView& view, const QString& clip_id, int tick, double x, double y,
                                    double vw, double vh, double zoom, double pan_x, double pan_y, int handle_kind,
                                    int keyframe_tick) {
        const pg::HandleValue h = pg::motion_path_handle(view.data(), utf8(clip_id), tick, {x, y},
                                                         viewport(vw, vh, zoom, pan_x, pan_y), handle_kind,
                                                         keyframe_tick);
        return QVariant::fromValue(PathHandle{h.x, h.y, h.valid});
    });
    layout.on_clip_overlay([](const ProjectView& view, const QString& clip_id, int tick, double vw, double vh,
                              double zoom, double pan_x, double pan_y, const QVariant& live) {
        const pg::Overlay o =
            pg::clip_overlay(view.data(), utf8(clip_id), tick, viewport(vw, vh, zoom, pan_x, pan_y), live_of(live));
        return QVariant::fromValue(ClipOverlay{point(o.anchor), point(o.corners[0]), point(o.corners[1]),
                                               point(o.corners[2]), point(o.corners[3]), o.valid});
    });
    layout.on_gesture_sprite([](const ProjectView& view, const QString& clip_id, int tick, double vw, double vh,
                                double zoom, double pan_x, double pan_y, const QVariant& live) {
        const pg::SpritePlacement s = pg::gesture_sprite(view.data(), utf8(clip_id), tick,
                                                         viewport(vw, vh, zoom, pan_x, pan_y), live_of(live));
        return QVariant::fromValue(SpritePlacement{s.width, s.offset_x, s.offset_y, s.rotation, s.scale, s.valid});
    });
}

}  // namespace tarvine::desktop::timeline_queries
