#include "preview_worker/handlers/timeline_dispatch.hpp"

#include <utility>

#include "preview_worker/handlers/timeline_clipboard.hpp"
#include "preview_worker/handlers/timeline_edit.hpp"
#include "preview_worker/handlers/timeline_markers.hpp"
#include "preview_worker/handlers/timeline_ops.hpp"
#include "preview_worker/log.hpp"
#include "preview_worker/handlers/timeline_retime.hpp"
#include "tarvine/core/overloaded.hpp"

namespace tarvine::desktop::preview_worker {

bool dispatch_timeline(WorkerState& s, PreviewCommand& command) {
    engine::Engine& e = s.engine;
    const WorkerLinks& l = s.links;
    return std::visit(
        overloaded{
            [&](command::SetClipSpeed& c) {
                clip_retime::set_clip_speed(e, c.clip_id, c.num, c.den, c.reversed, s.linkage, l);
                return true;
            },
            [&](command::SetClipPitch& c) {
                clip_retime::set_clip_pitch(e, c.clip_id, c.preserve, s.linkage, l);
                return true;
            },
            [&](command::SetDenoise& c) {
                clip_retime::set_denoise(e, c.clip_id, c.denoise, s.linkage, l);
                return true;
            },
            [&](command::SetSpeedCurve& c) {
                clip_retime::set_speed_curve(e, c.clip_id, c.curve, s.linkage, l);
                return true;
            },
            [&](command::SetSpeedCurvePoint& c) {
                clip_retime::set_speed_curve_point(e, c.clip_id, c.index, c.value, s.linkage, l);
                return true;
            },
            [&](command::MoveClip& c) {
                timeline_ops::move_clip(e, c.clip_id, c.to_track, c.row, c.start_tick, c.insert, s.magnet, l);
                return true;
            },
            [&](command::TrimClip& c) {
                timeline_ops::trim_clip(e, c.clip_id, c.start_tick, c.duration_ticks, s.linkage, s.magnet, l);
                return true;
            },
            [&](command::SetGenerator& c) {
                timeline_ops::set_generator(e, c.clip_id, std::move(c.generator), l);
                return true;
            },
            [&](command::SetGeneratorGeometry& c) {
                timeline_ops::set_generator_geometry(e, c.clip_id, c.width, c.height, l);
                return true;
            },
            [&](command::SetTrackFlag& c) {
                timeline_ops::set_track_flag(e, c.track_id, c.flag, c.value, l);
                return true;
            },
            [&](command::SplitClip& c) {
                clipboard::split_clip(e, c.clip_id, c.tick, s.linkage, l);
                return true;
            },
            [&](command::DeleteClips& c) {
                clipboard::delete_clips(e, c.clip_ids, s.magnet, l);
                return true;
            },
            [&](command::RippleDeleteClips& c) {
                clipboard::ripple_delete(e, c.clip_ids, l);
                return true;
            },
            [&](command::MoveClipGroup& c) {
                std::vector<clipboard::GroupMoveRecord> records;
                records.reserve(c.moves.size());
                for (auto& m : c.moves) records.push_back({std::move(m.clip_id), std::move(m.to_track), m.start_tick});
                clipboard::move_group(e, records, l);
                return true;
            },
            [&](command::UnlinkClips& c) {
                clipboard::unlink_clips(e, c.clip_ids, l);
                return true;
            },
            [&](command::ReverseClip& c) {
                clipboard::reverse_clip(e, c.clip_id, s.linkage, l);
                return true;
            },
            [&](command::ExtractAudio& c) {
                clipboard::extract_audio(e, c.clip_id, l);
                return true;
            },
            [&](command::SetMainTrackMagnet& c) {
                s.magnet = c.enabled;
                log_event(kDispatchTarget, spdlog::level::info, "main-track magnet toggled",
                          {{"enabled", c.enabled ? "true" : "false"}});
                if (c.enabled) clipboard::apply_magnet(e, l);
                return true;
            },
            [&](command::Undo&) {
                clipboard::history_step(e, false, l);
                return true;
            },
            [&](command::Redo&) {
                clipboard::history_step(e, true, l);
                return true;
            },
            [&](command::CopyClips& c) {
                auto copied = clipboard::copy_clips(e, c.clip_ids);
                if (!copied) return true;
                const std::size_t count = copied->second.size();
                s.clipboard = std::move(copied->second);
                log_event("tarvine_desktop::preview_worker::clipboard", spdlog::level::info,
                          "copied clips to clipboard", {{"count", std::to_string(count)}});
                return true;
            },
            [&](command::Paste& c) {
                if (!s.clipboard) {
                    log_event("tarvine_desktop::preview_worker::clipboard", spdlog::level::info,
                              "paste ignored: clipboard empty");
                    return true;
                }
                clipboard::paste(e, *s.clipboard, c.tick, s.magnet, l);
                return true;
            },
            [&](command::DuplicateClips& c) {
                clipboard::duplicate_clips(e, c.clip_ids, s.magnet, l);
                return true;
            },
            [&](command::AddMarker& c) {
                markers_tracks::add_marker(e, c.name, c.color, c.tick, s.rate, l);
                return true;
            },
            [&](command::SetMarker& c) {
                markers_tracks::set_marker(e, c.marker_id, c.name, c.color, c.tick, s.rate, l);
                return true;
            },
            [&](command::RemoveMarker& c) {
                markers_tracks::remove_marker(e, c.marker_id, l);
                return true;
            },
            [&](command::SetTrackName& c) {
                markers_tracks::set_track_name(e, c.track_id, c.name, l);
                return true;
            },
            [&](command::MoveTrack& c) {
                markers_tracks::move_track(e, c.track_id, c.index, l);
                return true;
            },
            [&](command::RemoveTrack& c) {
                markers_tracks::remove_track(e, c.track_id, l);
                return true;
            },
            [](auto&) { return false; },
        },
        command);
}

}  // namespace tarvine::desktop::preview_worker
