#pragma once

// Timeline, transport, preview, export and query globals.

#include <QImage>
#include <QVariant>

#include "ui_contract/records.hpp"
#include "ui_contract/ui_global.hpp"

namespace tarvine::desktop::ui_contract {

class ViewStateGlobal : public UiGlobal {
    Q_OBJECT
    TARVINE_GLOBAL(ViewStateGlobal)
    TARVINE_PROPERTY(int, playhead_frame, 0)
    TARVINE_PROPERTY(bool, playing, false)
    TARVINE_PROPERTY(int, speed_num, 1)
    TARVINE_PROPERTY(int, speed_den, 1)
    TARVINE_PROPERTY(bool, loop_enabled, false)
    TARVINE_PROPERTY(int, in_frame, -1)
    TARVINE_PROPERTY(int, out_frame, -1)
    TARVINE_PROPERTY(QString, selected_clip_id)
    TARVINE_PROPERTY(QStringList, selected_clip_ids)
    TARVINE_PROPERTY(QString, selected_track_id)
    TARVINE_PROPERTY(int, row_size, 1)
    TARVINE_PROPERTY(double, zoom, 3.0)
    TARVINE_PROPERTY(bool, linkage_enabled, true)
    TARVINE_PROPERTY(bool, main_track_magnet, true)
    TARVINE_PROPERTY(bool, hover_preview, true)
    TARVINE_PROPERTY(bool, snap_enabled, true)
    TARVINE_CALLBACK(void, add_marker, (const QString& marker_id, int tick, const QString& text),
                     (marker_id, tick, text))
    TARVINE_CALLBACK(void, remove_marker, (const QString& marker_id), (marker_id))
    TARVINE_CALLBACK(void, update_marker,
                     (const QString& marker_id, int tick, const QString& first_text,
                      const QString& second_text),
                     (marker_id, tick, first_text, second_text))

public:
    // Stores clip_ids, then track_id, then clip_id.
    Q_INVOKABLE void set_selection(const tarvine::desktop::ui_contract::SelectionState& selection);
};

class TimelineScrollGlobal : public UiGlobal {
    Q_OBJECT
    TARVINE_GLOBAL(TimelineScrollGlobal)
    TARVINE_PROPERTY(double, scroll_x, 0.0)
    TARVINE_PROPERTY(double, viewport_width, 0.0)
    TARVINE_PROPERTY(double, scroll_y, 0.0)
    TARVINE_PROPERTY(int, hover_tick, -1)
};

class PlaybackGlobal : public UiGlobal {
    Q_OBJECT
    TARVINE_GLOBAL(PlaybackGlobal)
    TARVINE_CALLBACK(void, audio_play, (int from_tick, int speed_num, int speed_den),
                     (from_tick, speed_num, speed_den))
    TARVINE_CALLBACK(void, audio_pause, (), ())
    TARVINE_CALLBACK(void, audio_stop, (), ())
    TARVINE_CALLBACK(int, playback_clock_frame,
                     (int start_frame, int start_ms, int now_ms, int fps_num, int fps_den,
                      int rate_num, int rate_den),
                     (start_frame, start_ms, now_ms, fps_num, fps_den, rate_num, rate_den))
};

class QueryGlobal : public UiGlobal {
    Q_OBJECT
    TARVINE_GLOBAL(QueryGlobal)
    TARVINE_CALLBACK(QString, format_timecode, (int frame, int rate_num, int rate_den, bool drop_frame),
                     (frame, rate_num, rate_den, drop_frame))
    TARVINE_CALLBACK(tarvine::desktop::ui_contract::TimelineExtent, timeline_extent,
                     (const tarvine::desktop::ui_contract::ProjectView& view), (view))

public:
    // Width of the scrollable timeline content in pixels: zoom × (extent +
    // five seconds of frames at the view's rate).
    Q_INVOKABLE double content_width(const tarvine::desktop::ui_contract::ProjectView& view,
                                     double zoom);
};

class TimelineGlobal : public UiGlobal {
    Q_OBJECT
    TARVINE_GLOBAL(TimelineGlobal)
    TARVINE_PROPERTY(tarvine::desktop::ui_contract::ProjectView, project_view)
    TARVINE_PROPERTY(bool, can_undo, false)
    TARVINE_PROPERTY(bool, can_redo, false)
    TARVINE_PROPERTY(int, missing_media_count, 0)
    TARVINE_PROPERTY(bool, has_unsaved_changes, false)
    TARVINE_PROPERTY(bool, has_project_path, false)
    TARVINE_PROPERTY(QString, project_name)
    TARVINE_PROPERTY(QString, project_key)
    TARVINE_PROPERTY(int, projection_revision, 0)
    TARVINE_LIST(projects)
    TARVINE_PROPERTY(QString, media_pending_removal)
    TARVINE_PROPERTY(int, keyframe_commit_epoch, 0)
    TARVINE_PROPERTY(int, session_epoch, 0)
    TARVINE_PROPERTY(QString, session_error)
    // Engine-session callbacks, in the session's setter order.
    TARVINE_CALLBACK(void, redo, (), ())
    TARVINE_CALLBACK(void, undo, (), ())
    TARVINE_CALLBACK(void, drop_media,
                     (const QString& media_id, const QString& track_id, int start_tick, int row,
                      bool insert),
                     (media_id, track_id, start_tick, row, insert))
    TARVINE_CALLBACK(void, seek, (int tick), (tick))
    TARVINE_CALLBACK(void, delete_media, (const QString& media_id, bool remove_clips),
                     (media_id, remove_clips))
    TARVINE_CALLBACK(void, open_import_dialog, (), ())
    TARVINE_CALLBACK(void, scrub, (int tick), (tick))
    TARVINE_CALLBACK(void, drop_generated,
                     (const QString& key, const QString& track_id, int start_tick,
                      int duration_ticks, int row),
                     (key, track_id, start_tick, duration_ticks, row))
    TARVINE_CALLBACK(void, refresh_preview_frame, (), ())
    TARVINE_CALLBACK(void, set_main_track_magnet, (bool enabled), (enabled))
    TARVINE_CALLBACK(void, relink_media, (const QString& media_id), (media_id))
    TARVINE_CALLBACK(void, relink_folder, (), ())
    // The timeline installer's commands.
    TARVINE_CALLBACK(void, split_clip, (const QString& clip_id, int tick), (clip_id, tick))
    TARVINE_CALLBACK(void, reverse_clip, (const QString& clip_id), (clip_id))
    TARVINE_CALLBACK(void, extract_audio, (const QString& clip_id), (clip_id))
    TARVINE_CALLBACK(void, copy_clips, (const QStringList& clip_ids), (clip_ids))
    TARVINE_CALLBACK(void, paste_clips, (int tick), (tick))
    TARVINE_CALLBACK(void, duplicate_clips, (const QStringList& clip_ids), (clip_ids))
    TARVINE_CALLBACK(void, delete_clips, (const QStringList& clip_ids), (clip_ids))
    TARVINE_CALLBACK(void, ripple_delete_clips, (const QStringList& clip_ids), (clip_ids))
    TARVINE_CALLBACK(void, unlink_clips, (const QStringList& clip_ids), (clip_ids))
    TARVINE_CALLBACK(void, set_linkage, (bool enabled), (enabled))
    TARVINE_CALLBACK(void, set_track_flag, (const QString& track_id, const QString& flag, bool value),
                     (track_id, flag, value))
    TARVINE_CALLBACK(void, remove_track, (const QString& track_id), (track_id))
    TARVINE_CALLBACK(void, move_track, (const QString& track_id, int to_index), (track_id, to_index))
    TARVINE_CALLBACK(void, set_track_name, (const QString& track_id, const QString& name),
                     (track_id, name))
    TARVINE_CALLBACK(void, save_project, (), ())
    TARVINE_CALLBACK(void, new_project, (), ())
    TARVINE_CALLBACK(void, open_project_file, (), ())
    TARVINE_CALLBACK(void, open_project, (const QString& key), (key))
    TARVINE_CALLBACK(void, rename_project, (const QString& key, const QString& name), (key, name))
    TARVINE_CALLBACK(void, delete_project, (const QString& key), (key))
    // The main sequence's transform gesture commands.
    TARVINE_CALLBACK(void, set_transform,
                     (const QString& clip_id, double position_x, double position_y, double anchor_x,
                      double anchor_y, double scale_x, double scale_y, double rotation,
                      double opacity, int tick),
                     (clip_id, position_x, position_y, anchor_x, anchor_y, scale_x, scale_y,
                      rotation, opacity, tick))
    TARVINE_CALLBACK(void, live_transform,
                     (const QString& clip_id, double position_x, double position_y, double anchor_x,
                      double anchor_y, double scale_x, double scale_y, double rotation,
                      double opacity, int tick),
                     (clip_id, position_x, position_y, anchor_x, anchor_y, scale_x, scale_y,
                      rotation, opacity, tick))
    TARVINE_CALLBACK(void, begin_transform_gesture, (const QString& clip_id, int tick), (clip_id, tick))
    TARVINE_CALLBACK(void, end_transform_gesture, (), ())
    TARVINE_CALLBACK(void, rerender_preview, (int tick), (tick))
};

// The frame the preview panel shows. The image shares the preview worker's
// pixel buffer; there is no equality, so every frame set notifies.
struct PreviewFrame {
    Q_GADGET
    Q_PROPERTY(QImage image MEMBER image)
public:
    QImage image;
};

class PreviewGlobal : public UiGlobal {
    Q_OBJECT
    TARVINE_GLOBAL(PreviewGlobal)
    TARVINE_PROPERTY(bool, mirror, true)
    TARVINE_PROPERTY(int, preview_scale, -1)
    TARVINE_PROPERTY(tarvine::desktop::ui_contract::PreviewFrame, frame)
    // On while the UI moves a gesture sprite over a still background.
    TARVINE_PROPERTY(bool, sprite_mode, false)
    TARVINE_CALLBACK(void, preview_resized, (double width, double height), (width, height))
};

class ExportGlobal : public UiGlobal {
    Q_OBJECT
    TARVINE_GLOBAL(ExportGlobal)
    TARVINE_PROPERTY(QString, export_file_name)
    TARVINE_PROPERTY(bool, exporting, false)
    TARVINE_PROPERTY(bool, export_done, false)
    TARVINE_PROPERTY(bool, export_failed, false)
    TARVINE_PROPERTY(int, frames_done, 0)
    TARVINE_PROPERTY(int, frames_total, 0)
    TARVINE_PROPERTY(double, export_progress, 0.0)
    TARVINE_PROPERTY(QString, export_message)
    TARVINE_CALLBACK(void, cancel_export, (), ())
    TARVINE_CALLBACK(void, reveal_export_output, (), ())
    TARVINE_CALLBACK(void, choose_output_path, (), ())
};

class KeyframeGlobal : public UiGlobal {
    Q_OBJECT
    TARVINE_GLOBAL(KeyframeGlobal)
    TARVINE_PROPERTY(bool, graph_visible, false)
    TARVINE_LIST(graph_lanes)
    TARVINE_LIST(graph_points)
    TARVINE_LIST(graph_channels)
};

class SnapGlobal : public UiGlobal {
    Q_OBJECT
    TARVINE_GLOBAL(SnapGlobal)
    TARVINE_CALLBACK(QVariant, clip_ghosts,
                     (const tarvine::desktop::ui_contract::ProjectView& view,
                      const QStringList& clip_ids),
                     (view, clip_ids))
    TARVINE_CALLBACK(QVariant, resolve_move,
                     (const tarvine::desktop::ui_contract::ProjectView& view,
                      const QString& track_id, const QString& clip_id, int delta,
                      int target_track_index, int playhead, int threshold, bool magnet),
                     (view, track_id, clip_id, delta, target_track_index, playhead, threshold,
                      magnet))
    TARVINE_CALLBACK(QVariant, resolve_trim,
                     (const tarvine::desktop::ui_contract::ProjectView& view,
                      const QString& track_id, const QString& clip_id, bool start_edge, int delta,
                      int playhead, int threshold, bool linked, bool magnet),
                     (view, track_id, clip_id, start_edge, delta, playhead, threshold, linked,
                      magnet))
    TARVINE_CALLBACK(QVariant, resolve_group_move,
                     (const tarvine::desktop::ui_contract::ProjectView& view,
                      const QStringList& clip_ids, const QString& track_id,
                      const QString& clip_id, int delta, int target_track_index, int playhead,
                      int threshold),
                     (view, clip_ids, track_id, clip_id, delta, target_track_index, playhead,
                      threshold))
    TARVINE_CALLBACK(QVariant, resolve_drop,
                     (const tarvine::desktop::ui_contract::ProjectView& view,
                      const QString& item_kind, int item_duration, int pointer_frame,
                      int target_track_index, int playhead, int threshold, bool magnet),
                     (view, item_kind, item_duration, pointer_frame, target_track_index, playhead,
                      threshold, magnet))
    TARVINE_CALLBACK(QVariant, transition_junction,
                     (const tarvine::desktop::ui_contract::ProjectView& view, int pointer_frame,
                      int track_index, int threshold),
                     (view, pointer_frame, track_index, threshold))
    TARVINE_CALLBACK(QVariant, snap_position,
                     (const tarvine::desktop::ui_contract::ProjectView& view,
                      const QString& track_id, const QString& clip_id, int start, int length,
                      int threshold, int playhead),
                     (view, track_id, clip_id, start, length, threshold, playhead))
};

class RulerGlobal : public UiGlobal {
    Q_OBJECT
    TARVINE_GLOBAL(RulerGlobal)
    TARVINE_CALLBACK(QVariant, ruler_ticks,
                     (double zoom, double scroll_x, double width, int rate_num, int rate_den),
                     (zoom, scroll_x, width, rate_num, rate_den))
};

class TrackQueryGlobal : public UiGlobal {
    Q_OBJECT
    TARVINE_GLOBAL(TrackQueryGlobal)
    TARVINE_CALLBACK(bool, list_contains, (const QStringList& ids, const QString& id), (ids, id))
    TARVINE_CALLBACK(bool, can_unlink,
                     (const tarvine::desktop::ui_contract::ProjectView& view,
                      const QStringList& clip_ids),
                     (view, clip_ids))
    TARVINE_CALLBACK(tarvine::desktop::ui_contract::SelectionState, resolve_selection,
                     (const tarvine::desktop::ui_contract::ProjectView& view,
                      const QStringList& clip_ids, const QString& clip_id),
                     (view, clip_ids, clip_id))
    TARVINE_CALLBACK(tarvine::desktop::ui_contract::SelectionState, marquee_select,
                     (const tarvine::desktop::ui_contract::ProjectView& view, int first_tick,
                      int last_tick, double top_row, double bottom_row, bool with_links),
                     (view, first_tick, last_tick, top_row, bottom_row, with_links))
    TARVINE_CALLBACK(tarvine::desktop::ui_contract::SelectionState, select_clip,
                     (const tarvine::desktop::ui_contract::ProjectView& view,
                      const QString& track_id, const QString& clip_id, bool with_links),
                     (view, track_id, clip_id, with_links))
    TARVINE_CALLBACK(tarvine::desktop::ui_contract::SelectionState, toggle_select,
                     (const tarvine::desktop::ui_contract::ProjectView& view,
                      const QStringList& clip_ids, const QString& track_id,
                      const QString& clip_id, bool with_links),
                     (view, clip_ids, track_id, clip_id, with_links))
};

class TimelineLayoutGlobal : public UiGlobal {
    Q_OBJECT
    TARVINE_GLOBAL(TimelineLayoutGlobal)
    // Geometry queries answer gadget records of the canvas gestures.
    TARVINE_CALLBACK(QVariant, clip_transform,
                     (const tarvine::desktop::ui_contract::ProjectView& view,
                      const QString& clip_id, int tick),
                     (view, clip_id, tick))
    TARVINE_CALLBACK(QVariant, hit_test_clip,
                     (const tarvine::desktop::ui_contract::ProjectView& view, int tick,
                      double pointer_x, double pointer_y, double viewport_width,
                      double viewport_height, double zoom, double pan_x, double pan_y),
                     (view, tick, pointer_x, pointer_y, viewport_width, viewport_height, zoom,
                      pan_x, pan_y))
    TARVINE_CALLBACK(bool, point_in_clip,
                     (const tarvine::desktop::ui_contract::ProjectView& view,
                      const QString& clip_id, int tick, double pointer_x, double pointer_y,
                      double viewport_width, double viewport_height, double zoom, double pan_x,
                      double pan_y),
                     (view, clip_id, tick, pointer_x, pointer_y, viewport_width, viewport_height,
                      zoom, pan_x, pan_y))
    TARVINE_CALLBACK(QVariant, rotate_gesture,
                     (const tarvine::desktop::ui_contract::ProjectView& view,
                      const QString& clip_id, int tick, double start_x, double start_y,
                      double now_x, double now_y, double viewport_width, double viewport_height,
                      double zoom, double pan_x, double pan_y, double snap_angle),
                     (view, clip_id, tick, start_x, start_y, now_x, now_y, viewport_width,
                      viewport_height, zoom, pan_x, pan_y, snap_angle))
    TARVINE_CALLBACK(QVariant, move_gesture,
                     (const tarvine::desktop::ui_contract::ProjectView& view,
                      const QString& clip_id, int tick, double start_x, double start_y,
                      double now_x, double now_y, double viewport_width, double viewport_height,
                      double zoom, double pan_x, double pan_y, double snap_distance),
                     (view, clip_id, tick, start_x, start_y, now_x, now_y, viewport_width,
                      viewport_height, zoom, pan_x, pan_y, snap_distance))
    TARVINE_CALLBACK(QVariant, scale_gesture,
                     (const tarvine::desktop::ui_contract::ProjectView& view,
                      const QString& clip_id, int tick, double start_x, double start_y,
                      double now_x, double now_y, double viewport_width, double viewport_height,
                      double zoom, double pan_x, double pan_y),
                     (view, clip_id, tick, start_x, start_y, now_x, now_y, viewport_width,
                      viewport_height, zoom, pan_x, pan_y))
    TARVINE_CALLBACK(QVariant, anchor_gesture,
                     (const tarvine::desktop::ui_contract::ProjectView& view,
                      const QString& clip_id, int tick, double pointer_x, double pointer_y,
                      double viewport_width, double viewport_height, double zoom, double pan_x,
                      double pan_y),
                     (view, clip_id, tick, pointer_x, pointer_y, viewport_width, viewport_height,
                      zoom, pan_x, pan_y))
    TARVINE_CALLBACK(QVariant, motion_path,
                     (const tarvine::desktop::ui_contract::ProjectView& view,
                      const QString& clip_id, double viewport_width, double viewport_height,
                      double zoom, double pan_x, double pan_y, int selected_tick, int edit_mode,
                      int edit_tick, double edit_x, double edit_y, bool mirror),
                     (view, clip_id, viewport_width, viewport_height, zoom, pan_x, pan_y,
                      selected_tick, edit_mode, edit_tick, edit_x, edit_y, mirror))
    TARVINE_CALLBACK(QVariant, motion_path_handle,
                     (const tarvine::desktop::ui_contract::ProjectView& view,
                      const QString& clip_id, int tick, double pointer_x, double pointer_y,
                      double viewport_width, double viewport_height, double zoom, double pan_x,
                      double pan_y, int handle_kind, int keyframe_tick),
                     (view, clip_id, tick, pointer_x, pointer_y, viewport_width, viewport_height,
                      zoom, pan_x, pan_y, handle_kind, keyframe_tick))
    // `live` is the running gesture's TransformPreview, or undefined.
    TARVINE_CALLBACK(QVariant, clip_overlay,
                     (const tarvine::desktop::ui_contract::ProjectView& view,
                      const QString& clip_id, int tick, double viewport_width,
                      double viewport_height, double zoom, double pan_x, double pan_y,
                      const QVariant& live),
                     (view, clip_id, tick, viewport_width, viewport_height, zoom, pan_x, pan_y,
                      live))
    TARVINE_CALLBACK(QVariant, gesture_sprite,
                     (const tarvine::desktop::ui_contract::ProjectView& view,
                      const QString& clip_id, int tick, double viewport_width,
                      double viewport_height, double zoom, double pan_x, double pan_y,
                      const QVariant& live),
                     (view, clip_id, tick, viewport_width, viewport_height, zoom, pan_x, pan_y,
                      live))
    // The three commands.
    TARVINE_CALLBACK(void, apply_keyframe_easing,
                     (const QString& clip_id, int tick, double first, double second),
                     (clip_id, tick, first, second))
    TARVINE_CALLBACK(void, set_keyframe_tangents,
                     (const QString& clip_id, int tick, double out_x, double out_y, double in_x,
                      double in_y),
                     (clip_id, tick, out_x, out_y, in_x, in_y))
    TARVINE_CALLBACK(void, set_preview_scale, (int value), (value))
};

class FilmstripGlobal : public UiGlobal {
    Q_OBJECT
    TARVINE_GLOBAL(FilmstripGlobal)
    TARVINE_CALLBACK(QVariant, waveform_tiles,
                     (const QString& media_id, double source_in, int frame_count, int rate_num,
                      int rate_den, double speed, double pixels_per_frame, int first_chunk,
                      int last_chunk),
                     (media_id, source_in, frame_count, rate_num, rate_den, speed,
                      pixels_per_frame, first_chunk, last_chunk))
    TARVINE_CALLBACK(QVariant, filmstrip_tiles,
                     (const QString& media_id, double source_in, int frame_count, int rate_num,
                      int rate_den, double speed, double pixels_per_frame, int first_chunk,
                      int last_chunk),
                     (media_id, source_in, frame_count, rate_num, rate_den, speed,
                      pixels_per_frame, first_chunk, last_chunk))
};

class ClipKeyframesGlobal : public UiGlobal {
    Q_OBJECT
    TARVINE_GLOBAL(ClipKeyframesGlobal)
};

class CanvasGlobal : public UiGlobal {
    Q_OBJECT
    TARVINE_GLOBAL(CanvasGlobal)
};

}  // namespace tarvine::desktop::ui_contract
