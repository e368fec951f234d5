#include <string>
#include <vector>

#include "ruler/ruler.hpp"
#include "selection/selection.hpp"
#include "snap/snap.hpp"
#include "timeline_queries/convert.hpp"
#include "timeline_queries/install.hpp"
#include "timeline_queries/snap_records.hpp"
#include "ui_contract/shared_globals.hpp"

namespace tarvine::desktop::timeline_queries {

namespace {

using ui_contract::ProjectView;
using ui_contract::SelectionState;

QVariant ghost(const snap::ClipGhost& g) {
    return QVariant::fromValue(ClipGhost{ui_contract::to_qcolor(g.colour), g.duration, g.track_index, g.start});
}

QVariantList ghosts(const std::vector<snap::ClipGhost>& gs) {
    QVariantList out;
    out.reserve(static_cast<qsizetype>(gs.size()));
    for (const auto& g : gs) out.append(ghost(g));
    return out;
}

SelectionState selection_state(const selection::Selection& s) {
    return SelectionState{text(s.clip_id), text(s.track_id), texts(s.clip_ids)};
}

}  // namespace

void install_timeline_queries(ui_contract::SharedGlobals& globals) {
    ui_contract::SnapGlobal& snap_global = globals.snap();
    snap_global.on_clip_ghosts([](const ProjectView& view, const QStringList& clip_ids) {
        return QVariant(ghosts(snap::clip_ghost_rows(view.data(), strings(clip_ids))));
    });
    snap_global.on_resolve_move([](const ProjectView& view, const QString& track_id, const QString& clip_id, int delta,
                                   int target, int playhead, int threshold, bool magnet) {
        const auto plan = snap::resolve_move(view.data(), utf8(track_id), utf8(clip_id), delta, target, playhead,
                                             threshold, magnet);
        if (!plan) return QVariant();
        return QVariant::fromValue(MovePlan{text(plan->track_id), plan->magnet_position, plan->duration, plan->start,
                                            plan->snap_line, plan->track_index, plan->snapped, plan->magnet,
                                            plan->new_track, plan->unchanged});
    });
    snap_global.on_resolve_trim([](const ProjectView& view, const QString& track_id, const QString& clip_id,
                                   bool start_edge, int delta, int playhead, int threshold, bool linked, bool magnet) {
        const auto plan = snap::resolve_trim(view.data(), utf8(track_id), utf8(clip_id), start_edge, delta, playhead,
                                             threshold, linked, magnet);
        if (!plan) return QVariant();
        return QVariant::fromValue(TrimPlan{ghosts(plan->ghosts), plan->duration, plan->start, plan->snap_line,
                                            plan->snapped, plan->unchanged});
    });
    snap_global.on_resolve_group_move([](const ProjectView& view, const QStringList& clip_ids,
                                         const QString& track_id, const QString& clip_id, int delta, int target,
                                         int playhead, int threshold) {
        const snap::GroupMovePlan plan = snap::resolve_group_move(
            view.data(), strings(clip_ids), utf8(track_id), utf8(clip_id), delta, target, playhead, threshold);
        QVariantList placements;
        placements.reserve(static_cast<qsizetype>(plan.placements.size()));
        for (const auto& p : plan.placements) {
            placements.append(QVariant::fromValue(ClipPlacement{text(p.clip_id), text(p.track_id), p.start}));
        }
        return QVariant::fromValue(GroupMovePlan{ghosts(plan.ghosts), placements, plan.delta, plan.track_delta,
                                                 plan.snap_line, plan.snapped, plan.unchanged, plan.valid});
    });
    snap_global.on_resolve_drop([](const ProjectView& view, const QString& item_kind, int item_duration, int pointer,
                                   int target, int playhead, int threshold, bool magnet) {
        const snap::DropPlan plan = snap::resolve_drop_placement(view.data(), utf8(item_kind), item_duration, pointer,
                                                                 target, playhead, threshold, magnet);
        return QVariant::fromValue(DropPlan{text(plan.track_id), plan.magnet_position, plan.start, plan.snap_line,
                                            plan.track_index, plan.snapped, plan.magnet});
    });
    snap_global.on_transition_junction([](const ProjectView& view, int pointer, int track_index, int threshold) {
        const snap::JunctionHit hit = snap::transition_junction(view.data(), pointer, track_index, threshold);
        return QVariant::fromValue(JunctionHit{text(hit.left_clip_id), hit.position, hit.track_index, hit.found});
    });
    snap_global.on_snap_position([](const ProjectView& view, const QString& track_id, const QString& clip_id,
                                    int start, int length, int threshold, int playhead) {
        const snap::SnapHit hit =
            snap::snap_range(view.data(), utf8(track_id), utf8(clip_id), start, length, threshold, playhead);
        return QVariant::fromValue(SnapHit{hit.line, hit.start, hit.snapped});
    });

    globals.ruler().on_ruler_ticks([](double zoom, double scroll_x, double width, int rate_num, int rate_den) {
        const std::vector<ruler::RulerTick> ticks = ruler::ruler_ticks(
            static_cast<float>(scroll_x), static_cast<float>(width), static_cast<float>(zoom), rate_num, rate_den);
        QVariantList out;
        out.reserve(static_cast<qsizetype>(ticks.size()));
        for (const auto& t : ticks) out.append(QVariant::fromValue(RulerTick{t.x, text(t.label), t.major}));
        return QVariant(out);
    });

    ui_contract::TrackQueryGlobal& tracks = globals.track_query();
    tracks.on_list_contains([](const QStringList& ids, const QString& id) { return ids.contains(id); });
    tracks.on_can_unlink([](const ProjectView& view, const QStringList& clip_ids) {
        return selection::can_unlink(view.data(), strings(clip_ids));
    });
    tracks.on_resolve_selection([](const ProjectView& view, const QStringList& clip_ids, const QString& clip_id) {
        return selection_state(selection::resolve_selection(view.data(), strings(clip_ids), utf8(clip_id)));
    });
    tracks.on_marquee_select([](const ProjectView& view, int first_tick, int last_tick, double top_row,
                                double bottom_row, bool with_links) {
        return selection_state(
            selection::marquee_select(view.data(), first_tick, last_tick, top_row, bottom_row, with_links));
    });
    tracks.on_select_clip([](const ProjectView& view, const QString& track_id, const QString& clip_id,
                             bool with_links) {
        return selection_state(selection::select_clip(view.data(), utf8(track_id), utf8(clip_id), with_links));
    });
    tracks.on_toggle_select([](const ProjectView& view, const QStringList& clip_ids, const QString& track_id,
                               const QString& clip_id, bool with_links) {
        return selection_state(
            selection::toggle_select(view.data(), strings(clip_ids), utf8(track_id), utf8(clip_id), with_links));
    });
}

}  // namespace tarvine::desktop::timeline_queries
