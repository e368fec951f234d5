#include "ui_contract/actions_global.hpp"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "ui_contract/shared_globals.hpp"

namespace tarvine::desktop::ui_contract {

namespace {

constexpr std::int64_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kIntMax = std::numeric_limits<std::int32_t>::max();

// Started when the program starts, so that playback start times are small
// and monotonic whatever the wall clock does.
const QElapsedTimer kProgramClock = [] {
    QElapsedTimer t;
    t.start();
    return t;
}();

double program_clock_ms() { return static_cast<double>(kProgramClock.elapsed()); }

int saturate(std::int64_t v) { return static_cast<int>(std::clamp(v, kIntMin, kIntMax)); }

int add_ticks(int a, int b) { return saturate(static_cast<std::int64_t>(a) + b); }

// A clock reading as a 32-bit count: not a number gives 0, the rest
// saturates.
int clock_to_int(double ms) {
    if (std::isnan(ms)) return 0;
    if (ms <= static_cast<double>(kIntMin)) return static_cast<int>(kIntMin);
    if (ms >= static_cast<double>(kIntMax)) return static_cast<int>(kIntMax);
    return static_cast<int>(ms);
}

// A requested zoom within the limits; not a number asks for the largest.
double clamp_zoom(double zoom) {
    double z = std::isnan(zoom) ? ActionsGlobal::kMaxZoom : std::min(zoom, ActionsGlobal::kMaxZoom);
    return std::max(z, ActionsGlobal::kMinZoom);
}

}  // namespace

void ActionsGlobal::set_clock(std::function<double()> clock_ms) { clock_ms_ = std::move(clock_ms); }

// ---- queries ----------------------------------------------------------------

int ActionsGlobal::query_extent() const {
    const SharedGlobals& g = globals();
    return std::max(0, g.query().timeline_extent(g.timeline().project_view()).extent);
}

bool ActionsGlobal::has_loop_range() const {
    const ViewStateGlobal& v = globals().view_state();
    return v.in_frame() >= 0 && v.in_frame() < v.out_frame();
}

int ActionsGlobal::end_frame_within(int extent) const {
    return has_loop_range() ? std::min(extent, globals().view_state().out_frame()) : extent;
}

int ActionsGlobal::playback_start_frame() const {
    return has_loop_range() ? globals().view_state().in_frame() : 0;
}

int ActionsGlobal::playback_end_frame() const { return end_frame_within(query_extent()); }

bool ActionsGlobal::has_selection() const { return !globals().view_state().selected_clip_id().isEmpty(); }

InspectorClip ActionsGlobal::selected_clip_info() const {
    const SharedGlobals& g = globals();
    const ViewStateGlobal& v = g.view_state();
    return g.library().inspector_clip(g.timeline().project_view(), v.selected_track_id(),
                                      v.selected_clip_id());
}

bool ActionsGlobal::playhead_in_selection() const {
    const InspectorClip clip = selected_clip_info();
    if (clip.clip_id.isEmpty()) return false;
    const std::int64_t playhead = globals().view_state().playhead_frame();
    const std::int64_t start = clip.start_tick;
    return start < playhead && playhead < start + clip.duration_ticks;
}

bool ActionsGlobal::can_unlink_selection() const {
    const SharedGlobals& g = globals();
    return g.track_query().can_unlink(g.timeline().project_view(), g.view_state().selected_clip_ids());
}

double ActionsGlobal::row_height() const {
    switch (globals().view_state().row_size()) {
        case 0:
            return 45.0;
        case 2:
            return 80.0;
        default:
            return 60.0;
    }
}

// ---- transport --------------------------------------------------------------

void ActionsGlobal::start_playback_clock() {
    ViewStateGlobal& v = globals().view_state();
    const int tick = v.playhead_frame();
    const int ms = clock_to_int(clock_ms_ ? clock_ms_() : program_clock_ms());
    if (play_start_tick_ != tick) {
        play_start_tick_ = tick;
        Q_EMIT play_start_tickChanged();
    }
    if (play_start_ms_ != ms) {
        play_start_ms_ = ms;
        Q_EMIT play_start_msChanged();
    }
    if (play_last_tick_ != tick) {
        play_last_tick_ = tick;
        Q_EMIT play_last_tickChanged();
    }
    v.set_playing(true);
    globals().playback().audio_play(tick, v.speed_num(), v.speed_den());
}

void ActionsGlobal::play() {
    const int extent = query_extent();
    if (extent < 1) return;
    ViewStateGlobal& v = globals().view_state();
    v.set_speed_num(1);
    v.set_speed_den(1);
    const int start = playback_start_frame();
    const int playhead = v.playhead_frame();
    if (playhead < start || playhead >= end_frame_within(extent)) v.set_playhead_frame(start);
    start_playback_clock();
}

void ActionsGlobal::pause() {
    globals().view_state().set_playing(false);
    globals().playback().audio_pause();
}

void ActionsGlobal::toggle_playback() {
    if (globals().view_state().playing()) {
        pause();
    } else {
        play();
    }
}

void ActionsGlobal::shuttle_forward() {
    const int extent = query_extent();
    if (extent < 1) return;
    ViewStateGlobal& v = globals().view_state();
    const bool speeding_up = v.playing() && v.speed_num() > 0;
    v.set_speed_num(speeding_up ? std::min(8, v.speed_num() * 2) : 1);
    v.set_speed_den(1);
    if (v.playhead_frame() >= end_frame_within(extent)) v.set_playhead_frame(playback_start_frame());
    start_playback_clock();
}

void ActionsGlobal::shuttle_backward() {
    const int extent = query_extent();
    if (extent < 1) return;
    ViewStateGlobal& v = globals().view_state();
    const bool speeding_up = v.playing() && v.speed_num() < 0;
    v.set_speed_num(speeding_up ? std::max(-8, v.speed_num() * 2) : -1);
    v.set_speed_den(1);
    if (v.playhead_frame() <= playback_start_frame()) v.set_playhead_frame(end_frame_within(extent));
    start_playback_clock();
}

void ActionsGlobal::seek_to_start() { globals().view_state().set_playhead_frame(0); }

void ActionsGlobal::seek_to_end() { globals().view_state().set_playhead_frame(query_extent()); }

void ActionsGlobal::step_playhead(int delta) {
    ViewStateGlobal& v = globals().view_state();
    int next = std::min(add_ticks(v.playhead_frame(), delta), query_extent());
    if (next < 1) next = 0;
    v.set_playhead_frame(next);
}

// ---- loop range -------------------------------------------------------------

void ActionsGlobal::set_loop_in_at_playhead() {
    ViewStateGlobal& v = globals().view_state();
    v.set_in_frame(v.playhead_frame());
    if (v.out_frame() >= 0 && v.in_frame() >= v.out_frame()) v.set_out_frame(-1);
}

void ActionsGlobal::set_loop_out_at_playhead() {
    ViewStateGlobal& v = globals().view_state();
    if (v.playhead_frame() < 1) return;
    v.set_out_frame(v.playhead_frame());
    if (v.in_frame() >= v.out_frame()) v.set_in_frame(-1);
}

void ActionsGlobal::clear_loop_range() {
    ViewStateGlobal& v = globals().view_state();
    v.set_in_frame(-1);
    v.set_out_frame(-1);
}

void ActionsGlobal::toggle_loop() {
    ViewStateGlobal& v = globals().view_state();
    v.set_loop_enabled(!v.loop_enabled());
}

// ---- zoom -------------------------------------------------------------------

void ActionsGlobal::zoom_step(float delta) {
    // The steps are even on a logarithmic scale from the smallest to the
    // largest zoom, as a position from 0 to 100.
    const double range = std::log(kMaxZoom / kMinZoom);
    float p = static_cast<float>(std::log(globals().view_state().zoom() / kMinZoom) / range * 100.0);
    p += delta;
    if (std::isnan(p)) p = 100.0F;
    p = std::max(std::min(p, 100.0F), 0.0F);
    set_zoom(kMinZoom * std::pow(kMaxZoom / kMinZoom, static_cast<double>(p) / 100.0));
}

void ActionsGlobal::zoom_in() { zoom_step(8.0F); }

void ActionsGlobal::zoom_out() { zoom_step(-8.0F); }

void ActionsGlobal::set_zoom(double zoom) {
    const SharedGlobals& g = globals();
    const double current = g.view_state().zoom();
    const double scroll = g.timeline_scroll().scroll_x();
    const double width = g.timeline_scroll().viewport_width();
    const double playhead = g.view_state().playhead_frame();
    // The playhead stays where it is on screen while it is visible;
    // otherwise the middle of the viewport does.
    const double px = playhead * current + scroll;
    const double anchor = (px >= 0.0 && px <= width) ? playhead : (0.5 * width - scroll) / current;
    zoom_at(zoom, anchor);
}

void ActionsGlobal::zoom_at(double zoom, double anchor_tick) {
    SharedGlobals& g = globals();
    const double clamped = clamp_zoom(zoom);
    const double s = g.timeline_scroll().scroll_x() + anchor_tick * (g.view_state().zoom() - clamped);
    // Never scroll past the timeline's start: a positive offset (or one that
    // is not a number) snaps the view to it.
    const double pending = s < 0.0 ? s : 0.0;
    if (pending_scroll_x_ != pending) {
        pending_scroll_x_ = pending;
        Q_EMIT pending_scroll_xChanged();
    }
    g.view_state().set_zoom(clamp_zoom(clamped));
    g.timeline_scroll().set_scroll_x(pending_scroll_x_);
}

void ActionsGlobal::zoom_to_fit() {
    SharedGlobals& g = globals();
    const int extent = g.query().timeline_extent(g.timeline().project_view()).extent;
    const double width = g.timeline_scroll().viewport_width();
    if (extent > 0 && width > 0.0) {
        // The 1.05 leaves a margin after the last clip.
        g.view_state().set_zoom(clamp_zoom(width / (static_cast<double>(extent) * 1.05)));
    } else {
        g.view_state().set_zoom(kDefaultZoom);
    }
    g.timeline_scroll().set_scroll_x(0.0);
}

// ---- selection and edits ----------------------------------------------------

void ActionsGlobal::split_at_playhead() {
    if (!playhead_in_selection()) return;
    const ViewStateGlobal& v = globals().view_state();
    globals().timeline().split_clip(v.selected_clip_id(), v.playhead_frame());
}

// The edit commands test the primary clip but act on every selected clip.
void ActionsGlobal::copy_selection() {
    if (!has_selection()) return;
    globals().timeline().copy_clips(globals().view_state().selected_clip_ids());
}

void ActionsGlobal::delete_selection() {
    if (!has_selection()) return;
    globals().timeline().delete_clips(globals().view_state().selected_clip_ids());
    clear_selection();
}

void ActionsGlobal::duplicate_selection() {
    if (!has_selection()) return;
    globals().timeline().duplicate_clips(globals().view_state().selected_clip_ids());
}

void ActionsGlobal::unlink_selection() {
    if (!can_unlink_selection()) return;
    globals().timeline().unlink_clips(globals().view_state().selected_clip_ids());
}

void ActionsGlobal::extract_audio_from_selection() {
    const InspectorClip clip = selected_clip_info();
    if (clip.clip_id.isEmpty() || !clip.has_audio || clip.audio_extracted) return;
    globals().timeline().extract_audio(globals().view_state().selected_clip_id());
}

void ActionsGlobal::paste_at_playhead() {
    globals().timeline().paste_clips(globals().view_state().playhead_frame());
}

void ActionsGlobal::clear_selection() {
    ViewStateGlobal& v = globals().view_state();
    v.set_selected_track_id(QString());
    v.set_selected_clip_id(QString());
    v.set_selected_clip_ids(QStringList());
}

void ActionsGlobal::refresh_selection() {
    SharedGlobals& g = globals();
    ViewStateGlobal& v = g.view_state();
    if (v.selected_clip_id().isEmpty() && v.selected_clip_ids().isEmpty()) return;
    resolved_selection_ =
        g.track_query().resolve_selection(g.timeline().project_view(), v.selected_clip_ids(), v.selected_clip_id());
    Q_EMIT resolved_selectionChanged();
    // Writing an unchanged selection back would wake every binding on it.
    if (resolved_selection_.clip_ids.size() != v.selected_clip_ids().size() ||
        resolved_selection_.clip_id != v.selected_clip_id() ||
        resolved_selection_.track_id != v.selected_track_id()) {
        v.set_selection(resolved_selection_);
    }
}

// ---- markers and history ----------------------------------------------------

void ActionsGlobal::add_marker_at_playhead() {
    ViewStateGlobal& v = globals().view_state();
    v.add_marker(QString(), v.playhead_frame(), QString());
}

void ActionsGlobal::commit_marker_edit(const QString& marker_id, int tick, const QString& first_text,
                                       const QString& second_text) {
    if (marker_id.isEmpty()) return;
    globals().view_state().update_marker(marker_id, tick, first_text, second_text);
}

void ActionsGlobal::undo() { globals().timeline().undo(); }

void ActionsGlobal::redo() { globals().timeline().redo(); }

}  // namespace tarvine::desktop::ui_contract
