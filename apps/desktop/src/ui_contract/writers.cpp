#include "ui_contract/writers.hpp"

#include <QMetaProperty>

#include <algorithm>
#include <limits>

#include "ui_contract/shell_globals.hpp"
#include "ui_contract/timeline_globals.hpp"

namespace tarvine::desktop::ui_contract {

namespace {
int plus_one(int v) { return v == std::numeric_limits<int>::max() ? v : v + 1; }
}  // namespace

void apply_projection(TimelineGlobal& timeline, const ProjectionState& state) {
    timeline.set_project_view(ProjectView(state.view));
    timeline.set_missing_media_count(state.missing_media_count);
    timeline.set_can_undo(state.can_undo);
    timeline.set_can_redo(state.can_redo);
    timeline.set_projection_revision(plus_one(timeline.projection_revision()));
    timeline.set_has_unsaved_changes(state.has_unsaved_changes);
    timeline.set_has_project_path(state.has_project_path);
    timeline.set_project_name(state.project_name);
    timeline.set_project_key(state.project_key);
}

void bump_session_epoch(TimelineGlobal& timeline) {
    timeline.set_session_epoch(plus_one(timeline.session_epoch()));
}

void bump_keyframe_commit_epoch(TimelineGlobal& timeline) {
    timeline.set_keyframe_commit_epoch(plus_one(timeline.keyframe_commit_epoch()));
}

void apply_export_progress(ExportGlobal& exported, const ExportReport& report) {
    const std::int32_t done = saturate_i32(report.frames_done);
    const std::int32_t total = saturate_i32(report.frames_total);
    double progress = 0.0;
    if (total > 0) progress = std::clamp(static_cast<double>(done) / total, 0.0, 1.0);
    exported.set_exporting(report.running);
    exported.set_frames_done(done);
    exported.set_frames_total(total);
    exported.set_export_progress(progress);
    exported.set_export_done(report.done);
    exported.set_export_failed(report.failed);
    exported.set_export_message(report.message);
}

namespace {
// The three cells of a catalogue global.
template <class G>
struct Catalogue;

template <>
struct Catalogue<SfxGlobal> {
    static void state(SfxGlobal& g, const QString& v) { g.set_sfx_state(v); }
    static void message(SfxGlobal& g, const QString& v) { g.set_sfx_message(v); }
    static GadgetListModel& rows(SfxGlobal& g) { return *g.sfx_items(); }
};
template <>
struct Catalogue<TemplatesGlobal> {
    static void state(TemplatesGlobal& g, const QString& v) { g.set_templates_state(v); }
    static void message(TemplatesGlobal& g, const QString& v) { g.set_templates_message(v); }
    static GadgetListModel& rows(TemplatesGlobal& g) { return *g.template_items(); }
};
template <>
struct Catalogue<TextPresetsGlobal> {
    static void state(TextPresetsGlobal& g, const QString& v) { g.set_text_presets_state(v); }
    static void message(TextPresetsGlobal& g, const QString& v) { g.set_text_presets_message(v); }
    static GadgetListModel& rows(TextPresetsGlobal& g) { return *g.text_preset_items(); }
};
template <>
struct Catalogue<LottieGlobal> {
    static void state(LottieGlobal& g, const QString& v) { g.set_lottie_state(v); }
    static void message(LottieGlobal& g, const QString& v) { g.set_lottie_message(v); }
    static GadgetListModel& rows(LottieGlobal& g) { return *g.lottie_items(); }
};
template <>
struct Catalogue<LibraryGlobal> {
    static void state(LibraryGlobal& g, const QString& v) { g.set_lut_catalog_state(v); }
    static void message(LibraryGlobal& g, const QString& v) { g.set_lut_catalog_message(v); }
    static GadgetListModel& rows(LibraryGlobal& g) { return *g.lut_items(); }
};
template <>
struct Catalogue<StockGlobal> {
    static void state(StockGlobal& g, const QString& v) { g.set_stock_state(v); }
    static void message(StockGlobal& g, const QString& v) { g.set_stock_message(v); }
    static GadgetListModel& rows(StockGlobal& g) { return *g.stock_items(); }
};

template <class G>
void state_report(G& g, const QString& state, const QString& message) {
    Catalogue<G>::state(g, state);
    Catalogue<G>::message(g, message);
}

template <class G>
void result(G& g, QList<QVariant> rows, const QString& state) {
    Catalogue<G>::rows(g).replace(std::move(rows));
    Catalogue<G>::state(g, state);
    Catalogue<G>::message(g, QString());
}
}  // namespace

void apply_catalogue_state(SfxGlobal& g, const QString& s, const QString& m) { state_report(g, s, m); }
void apply_catalogue_state(TextPresetsGlobal& g, const QString& s, const QString& m) { state_report(g, s, m); }
void apply_catalogue_state(LottieGlobal& g, const QString& s, const QString& m) { state_report(g, s, m); }
void apply_catalogue_state(LibraryGlobal& g, const QString& s, const QString& m) { state_report(g, s, m); }

void apply_catalogue_state(TemplatesGlobal& g, const QString& s, const QString& m) {
    state_report(g, s, m);
    if (s == QLatin1String("loading")) g.template_items()->replace({});
}

void apply_catalogue_state(StockGlobal& g, const QString& s, const QString& m) {
    state_report(g, s, m);
    if (s == QLatin1String("searching")) {
        g.stock_items()->replace({});
        g.set_stock_has_more(false);
        g.set_stock_busy(false);
    }
}

void apply_catalogue_result(SfxGlobal& g, QList<QVariant> r, const QString& s) { result(g, std::move(r), s); }
void apply_catalogue_result(TemplatesGlobal& g, QList<QVariant> r, const QString& s) { result(g, std::move(r), s); }
void apply_catalogue_result(TextPresetsGlobal& g, QList<QVariant> r, const QString& s) { result(g, std::move(r), s); }
void apply_catalogue_result(LottieGlobal& g, QList<QVariant> r, const QString& s) { result(g, std::move(r), s); }
void apply_catalogue_result(LibraryGlobal& g, QList<QVariant> r, const QString& s) { result(g, std::move(r), s); }

void apply_stock_result(StockGlobal& g, QList<QVariant> rows, const QString& state, bool has_more) {
    g.stock_items()->replace(std::move(rows));
    g.set_stock_state(state);
    g.set_stock_has_more(has_more);
    g.set_stock_busy(false);
}

bool set_row_field(GadgetListModel& model, int row, const char* field, const QVariant& value) {
    QVariant current = model.get(row);
    const QMetaObject* meta = current.metaType().metaObject();
    if (!current.isValid() || meta == nullptr) return false;
    const int index = meta->indexOfProperty(field);
    if (index < 0) return false;
    if (!meta->property(index).writeOnGadget(current.data(), value)) return false;
    return model.set_row(row, std::move(current));
}

void apply_ai_provider_status(AiMediaGlobal& g, const QString& note, bool configured) {
    g.set_ai_media_provider_note(note);
    g.set_ai_media_configured(configured);
}

void apply_ai_generation_started(AiMediaGlobal& g, const QString& message) {
    g.set_ai_media_busy(true);
    g.set_ai_media_message(message);
}

void apply_ai_generation_ended(AiMediaGlobal& g, const QString& message) {
    g.set_ai_media_busy(false);
    g.set_ai_media_message(message);
}

void apply_ai_import_refused(AiMediaGlobal& g) {
    g.set_ai_media_message(QStringLiteral("The downloaded result could not be imported safely."));
}

void apply_update_available(UpdatesGlobal& g, const QString& version) {
    g.set_update_available(true);
    g.set_update_version(version);
}

void apply_connection_result(SettingsDialogGlobal& g, bool ok, const QString& message,
                             const std::optional<QStringList>& models) {
    g.set_connection_testing(false);
    g.set_connection_ok(ok);
    g.set_connection_message(message);
    if (models) g.set_models(*models);
}

void publish_cache_refresh(SettingsDialogGlobal& g, const CacheRefresh& refresh) {
    g.set_cache_busy_key(QString());
    if (refresh.rows) g.cache_items()->replace(*refresh.rows);
    g.set_cache_status(refresh.status);
    g.set_cache_error(refresh.error);
    g.set_cache_busy(false);
}

}  // namespace tarvine::desktop::ui_contract
