#pragma once

// The editor's transport, zoom, loop-range and selection actions. Buttons,
// keys, menus and the assistant's app-control code all call these instead of
// writing the view state themselves, so every entry point behaves the same.
// They read and write the other globals of the same block and run on the UI
// thread only.

#include <functional>

#include "ui_contract/records.hpp"
#include "ui_contract/ui_global.hpp"

namespace tarvine::desktop::ui_contract {

class ActionsGlobal : public UiGlobal {
    Q_OBJECT
    TARVINE_GLOBAL(ActionsGlobal)
    // Read-only to QML: only the functions below change them.
    Q_PROPERTY(int play_start_ms READ play_start_ms NOTIFY play_start_msChanged)
    Q_PROPERTY(int play_start_tick READ play_start_tick NOTIFY play_start_tickChanged)
    Q_PROPERTY(int play_last_tick READ play_last_tick NOTIFY play_last_tickChanged)
    Q_PROPERTY(double max_zoom READ max_zoom CONSTANT)
    Q_PROPERTY(double min_zoom READ min_zoom CONSTANT)
    Q_PROPERTY(double pending_scroll_x READ pending_scroll_x NOTIFY pending_scroll_xChanged)
    Q_PROPERTY(tarvine::desktop::ui_contract::SelectionState resolved_selection READ resolved_selection
                   NOTIFY resolved_selectionChanged)

public:
    static constexpr double kMinZoom = 0.05;
    static constexpr double kMaxZoom = 40.0;
    static constexpr double kDefaultZoom = 3.0;

    [[nodiscard]] int play_start_ms() const { return play_start_ms_; }
    [[nodiscard]] int play_start_tick() const { return play_start_tick_; }
    [[nodiscard]] int play_last_tick() const { return play_last_tick_; }
    [[nodiscard]] double max_zoom() const { return kMaxZoom; }
    [[nodiscard]] double min_zoom() const { return kMinZoom; }
    [[nodiscard]] double pending_scroll_x() const { return pending_scroll_x_; }
    [[nodiscard]] const SelectionState& resolved_selection() const { return resolved_selection_; }

    // The animation clock in milliseconds. By default a monotonic clock
    // started with the program; tests put their own in its place. An empty
    // function restores the default.
    void set_clock(std::function<double()> clock_ms);

    // Queries.
    Q_INVOKABLE int query_extent() const;
    Q_INVOKABLE bool has_loop_range() const;
    Q_INVOKABLE int playback_start_frame() const;
    Q_INVOKABLE int playback_end_frame() const;
    Q_INVOKABLE bool has_selection() const;
    // The selected clip's record; an empty clip_id means there is none.
    Q_INVOKABLE tarvine::desktop::ui_contract::InspectorClip selected_clip_info() const;
    Q_INVOKABLE bool playhead_in_selection() const;
    Q_INVOKABLE bool can_unlink_selection() const;
    Q_INVOKABLE double row_height() const;

    // Transport.
    Q_INVOKABLE void play();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void toggle_playback();
    Q_INVOKABLE void shuttle_forward();
    Q_INVOKABLE void shuttle_backward();
    Q_INVOKABLE void seek_to_start();
    Q_INVOKABLE void seek_to_end();
    Q_INVOKABLE void step_playhead(int delta);

    // Loop range.
    Q_INVOKABLE void set_loop_in_at_playhead();
    Q_INVOKABLE void set_loop_out_at_playhead();
    Q_INVOKABLE void clear_loop_range();
    Q_INVOKABLE void toggle_loop();

    // Zoom, in pixels per tick.
    Q_INVOKABLE void zoom_in();
    Q_INVOKABLE void zoom_out();
    Q_INVOKABLE void set_zoom(double zoom);
    Q_INVOKABLE void zoom_at(double zoom, double anchor_tick);
    Q_INVOKABLE void zoom_to_fit();

    // Selection and edits.
    Q_INVOKABLE void split_at_playhead();
    Q_INVOKABLE void copy_selection();
    Q_INVOKABLE void delete_selection();
    Q_INVOKABLE void duplicate_selection();
    Q_INVOKABLE void unlink_selection();
    Q_INVOKABLE void extract_audio_from_selection();
    Q_INVOKABLE void paste_at_playhead();
    Q_INVOKABLE void clear_selection();
    Q_INVOKABLE void refresh_selection();

    // Markers.
    Q_INVOKABLE void add_marker_at_playhead();
    Q_INVOKABLE void commit_marker_edit(const QString& marker_id, int tick, const QString& first_text,
                                       const QString& second_text);

    // History.
    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();

Q_SIGNALS:
    void play_start_msChanged();
    void play_start_tickChanged();
    void play_last_tickChanged();
    void pending_scroll_xChanged();
    void resolved_selectionChanged();

private:
    void zoom_step(float delta);
    void start_playback_clock();
    [[nodiscard]] int end_frame_within(int extent) const;

    int play_start_ms_ = 0;
    int play_start_tick_ = 0;
    int play_last_tick_ = 0;
    double pending_scroll_x_ = 0.0;
    SelectionState resolved_selection_;
    std::function<double()> clock_ms_;
};

}  // namespace tarvine::desktop::ui_contract
