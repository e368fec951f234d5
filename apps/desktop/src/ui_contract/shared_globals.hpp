#pragma once

#include <memory>

#include "ui_contract/actions_global.hpp"
#include "ui_contract/shell_globals.hpp"
#include "ui_contract/timeline_globals.hpp"

class QQmlEngine;

namespace tarvine::desktop::ui_contract {

// The block of UI globals of one root window. Globals are created in table
// order, each gets its back reference, and only then may QML or the
// application reach them. QML engines find the block through attach().
class SharedGlobals {
public:
    SharedGlobals();
    ~SharedGlobals();
    SharedGlobals(const SharedGlobals&) = delete;
    SharedGlobals& operator=(const SharedGlobals&) = delete;

    // Makes this block the one that the engine's QML singletons resolve to.
    void attach(QQmlEngine& engine);
    // The block attached to the engine; stops the program when there is none
    // (a global reached before its block exists).
    [[nodiscard]] static SharedGlobals& of_engine(QQmlEngine* engine, const char* global_name);

    [[nodiscard]] AssistantGlobal& assistant() const { return *assistant_; }
    [[nodiscard]] AiMediaGlobal& ai_media() const { return *ai_media_; }
    [[nodiscard]] PanelsGlobal& panels() const { return *panels_; }
    [[nodiscard]] ThemeGlobal& theme() const { return *theme_; }
    [[nodiscard]] CanvasGlobal& canvas() const { return *canvas_; }
    [[nodiscard]] StockGlobal& stock() const { return *stock_; }
    [[nodiscard]] SnapGlobal& snap() const { return *snap_; }
    [[nodiscard]] TimelineGlobal& timeline() const { return *timeline_; }
    [[nodiscard]] EffectsGlobal& effects() const { return *effects_; }
    [[nodiscard]] ExportGlobal& export_() const { return *export__; }
    [[nodiscard]] KeyframeGlobal& keyframe() const { return *keyframe_; }
    [[nodiscard]] LibraryGlobal& library() const { return *library_; }
    [[nodiscard]] ClipKeyframesGlobal& clip_keyframes() const { return *clip_keyframes_; }
    [[nodiscard]] LottieGlobal& lottie() const { return *lottie_; }
    [[nodiscard]] TimelineLayoutGlobal& timeline_layout() const { return *timeline_layout_; }
    [[nodiscard]] PreviewGlobal& preview() const { return *preview_; }
    [[nodiscard]] RulerGlobal& ruler() const { return *ruler_; }
    [[nodiscard]] TrackQueryGlobal& track_query() const { return *track_query_; }
    [[nodiscard]] SettingsDialogGlobal& settings_dialog() const { return *settings_dialog_; }
    [[nodiscard]] SfxGlobal& sfx() const { return *sfx_; }
    [[nodiscard]] FilmstripGlobal& filmstrip() const { return *filmstrip_; }
    [[nodiscard]] TemplatesGlobal& templates() const { return *templates_; }
    [[nodiscard]] TextPresetsGlobal& text_presets() const { return *text_presets_; }
    [[nodiscard]] ViewStateGlobal& view_state() const { return *view_state_; }
    [[nodiscard]] TimelineScrollGlobal& timeline_scroll() const { return *timeline_scroll_; }
    [[nodiscard]] PlaybackGlobal& playback() const { return *playback_; }
    [[nodiscard]] QueryGlobal& query() const { return *query_; }
    [[nodiscard]] ActionsGlobal& actions() const { return *actions_; }
    [[nodiscard]] UpdatesGlobal& updates() const { return *updates_; }
    [[nodiscard]] WindowGlobal& window() const { return *window_; }

private:
    // Table order; destroyed in reverse.
    std::unique_ptr<AssistantGlobal> assistant_;
    std::unique_ptr<AiMediaGlobal> ai_media_;
    std::unique_ptr<PanelsGlobal> panels_;
    std::unique_ptr<ThemeGlobal> theme_;
    std::unique_ptr<CanvasGlobal> canvas_;
    std::unique_ptr<StockGlobal> stock_;
    std::unique_ptr<SnapGlobal> snap_;
    std::unique_ptr<TimelineGlobal> timeline_;
    std::unique_ptr<EffectsGlobal> effects_;
    std::unique_ptr<ExportGlobal> export__;
    std::unique_ptr<KeyframeGlobal> keyframe_;
    std::unique_ptr<LibraryGlobal> library_;
    std::unique_ptr<ClipKeyframesGlobal> clip_keyframes_;
    std::unique_ptr<LottieGlobal> lottie_;
    std::unique_ptr<TimelineLayoutGlobal> timeline_layout_;
    std::unique_ptr<PreviewGlobal> preview_;
    std::unique_ptr<RulerGlobal> ruler_;
    std::unique_ptr<TrackQueryGlobal> track_query_;
    std::unique_ptr<SettingsDialogGlobal> settings_dialog_;
    std::unique_ptr<SfxGlobal> sfx_;
    std::unique_ptr<FilmstripGlobal> filmstrip_;
    std::unique_ptr<TemplatesGlobal> templates_;
    std::unique_ptr<TextPresetsGlobal> text_presets_;
    std::unique_ptr<ViewStateGlobal> view_state_;
    std::unique_ptr<TimelineScrollGlobal> timeline_scroll_;
    std::unique_ptr<PlaybackGlobal> playback_;
    std::unique_ptr<QueryGlobal> query_;
    std::unique_ptr<ActionsGlobal> actions_;
    std::unique_ptr<UpdatesGlobal> updates_;
    std::unique_ptr<WindowGlobal> window_;
};

}  // namespace tarvine::desktop::ui_contract
