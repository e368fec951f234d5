#include "ui_contract/shared_globals.hpp"

#include <QJSEngine>
#include <QQmlEngine>

#include "ui_contract/project_rows.hpp"

#include <cstdio>
#include <cstdlib>

namespace tarvine::desktop::ui_contract {

namespace {
constexpr const char* kBlockProperty = "_tarvine_shared_globals";

}  // namespace

void note_handler_installed(UiGlobal& owner) {
    ++owner.handlers_revision_;
    Q_EMIT owner.handlers_revisionChanged();
}

SharedGlobals& UiGlobal::globals() const {
    if (block_ == nullptr) abort_without_block(metaObject()->className());
    return *block_;
}

void abort_without_block(const char* global_name) {
    std::fprintf(stderr, "UI global %s reached before its shared-globals block exists\n", global_name);
    std::abort();
}

SharedGlobals::SharedGlobals()
    : assistant_(new AssistantGlobal()),
      ai_media_(new AiMediaGlobal()),
      panels_(new PanelsGlobal()),
      theme_(new ThemeGlobal()),
      canvas_(new CanvasGlobal()),
      stock_(new StockGlobal()),
      snap_(new SnapGlobal()),
      timeline_(new TimelineGlobal()),
      effects_(new EffectsGlobal()),
      export__(new ExportGlobal()),
      keyframe_(new KeyframeGlobal()),
      library_(new LibraryGlobal()),
      clip_keyframes_(new ClipKeyframesGlobal()),
      lottie_(new LottieGlobal()),
      timeline_layout_(new TimelineLayoutGlobal()),
      preview_(new PreviewGlobal()),
      ruler_(new RulerGlobal()),
      track_query_(new TrackQueryGlobal()),
      settings_dialog_(new SettingsDialogGlobal()),
      sfx_(new SfxGlobal()),
      filmstrip_(new FilmstripGlobal()),
      templates_(new TemplatesGlobal()),
      text_presets_(new TextPresetsGlobal()),
      view_state_(new ViewStateGlobal()),
      timeline_scroll_(new TimelineScrollGlobal()),
      playback_(new PlaybackGlobal()),
      query_(new QueryGlobal()),
      actions_(new ActionsGlobal()),
      updates_(new UpdatesGlobal()),
      window_(new WindowGlobal()) {
    UiGlobal* all[] = {assistant_.get(),  ai_media_.get(),       panels_.get(),
                       theme_.get(),      canvas_.get(),         stock_.get(),
                       snap_.get(),       timeline_.get(),       effects_.get(),
                       export__.get(),    keyframe_.get(),       library_.get(),
                       clip_keyframes_.get(), lottie_.get(),     timeline_layout_.get(),
                       preview_.get(),    ruler_.get(),          track_query_.get(),
                       settings_dialog_.get(), sfx_.get(),       filmstrip_.get(),
                       templates_.get(),  text_presets_.get(),   view_state_.get(),
                       timeline_scroll_.get(), playback_.get(),  query_.get(),
                       actions_.get(),    updates_.get(),        window_.get()};
    for (UiGlobal* g : all) g->block_ = this;
    // The home screen's list starts empty: its roles are known from the start.
    timeline_->projects()->set_row_type(QMetaType::fromType<ProjectRow>());
}

SharedGlobals::~SharedGlobals() = default;

void SharedGlobals::attach(QQmlEngine& engine) {
    engine.setProperty(kBlockProperty, QVariant::fromValue(static_cast<void*>(this)));
}

SharedGlobals& SharedGlobals::of_engine(QQmlEngine* engine, const char* global_name) {
    void* block = engine != nullptr ? engine->property(kBlockProperty).value<void*>() : nullptr;
    if (block == nullptr) abort_without_block(global_name);
    return *static_cast<SharedGlobals*>(block);
}

namespace {
template <class T>
T* hand_to_qml(T& global, QJSEngine* js) {
    // The block owns the global; the engine must never delete it.
    js->setObjectOwnership(&global, QJSEngine::CppOwnership);
    return &global;
}
}  // namespace

#define TARVINE_DEFINE_CREATE(Name, accessor)                                           \
    Name* Name::create(QQmlEngine* qml, QJSEngine* js) {                                \
        return hand_to_qml(SharedGlobals::of_engine(qml, #Name).accessor(), js);         \
    }

TARVINE_DEFINE_CREATE(AssistantGlobal, assistant)
TARVINE_DEFINE_CREATE(AiMediaGlobal, ai_media)
TARVINE_DEFINE_CREATE(PanelsGlobal, panels)
TARVINE_DEFINE_CREATE(ThemeGlobal, theme)
TARVINE_DEFINE_CREATE(CanvasGlobal, canvas)
TARVINE_DEFINE_CREATE(StockGlobal, stock)
TARVINE_DEFINE_CREATE(SnapGlobal, snap)
TARVINE_DEFINE_CREATE(TimelineGlobal, timeline)
TARVINE_DEFINE_CREATE(EffectsGlobal, effects)
TARVINE_DEFINE_CREATE(ExportGlobal, export_)
TARVINE_DEFINE_CREATE(KeyframeGlobal, keyframe)
TARVINE_DEFINE_CREATE(LibraryGlobal, library)
TARVINE_DEFINE_CREATE(ClipKeyframesGlobal, clip_keyframes)
TARVINE_DEFINE_CREATE(LottieGlobal, lottie)
TARVINE_DEFINE_CREATE(TimelineLayoutGlobal, timeline_layout)
TARVINE_DEFINE_CREATE(PreviewGlobal, preview)
TARVINE_DEFINE_CREATE(RulerGlobal, ruler)
TARVINE_DEFINE_CREATE(TrackQueryGlobal, track_query)
TARVINE_DEFINE_CREATE(SettingsDialogGlobal, settings_dialog)
TARVINE_DEFINE_CREATE(SfxGlobal, sfx)
TARVINE_DEFINE_CREATE(FilmstripGlobal, filmstrip)
TARVINE_DEFINE_CREATE(TemplatesGlobal, templates)
TARVINE_DEFINE_CREATE(TextPresetsGlobal, text_presets)
TARVINE_DEFINE_CREATE(ViewStateGlobal, view_state)
TARVINE_DEFINE_CREATE(TimelineScrollGlobal, timeline_scroll)
TARVINE_DEFINE_CREATE(PlaybackGlobal, playback)
TARVINE_DEFINE_CREATE(QueryGlobal, query)
TARVINE_DEFINE_CREATE(ActionsGlobal, actions)
TARVINE_DEFINE_CREATE(UpdatesGlobal, updates)
TARVINE_DEFINE_CREATE(WindowGlobal, window)

}  // namespace tarvine::desktop::ui_contract
