#pragma once

// The UI-thread side of every state the application shows: each writer runs
// on the UI thread (inside a posted closure that upgraded its handle) and
// writes its properties in a fixed order, because bindings that read
// several of them see each intermediate state.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <optional>

#include "ui_contract/project_view_data.hpp"

namespace tarvine::desktop::ui_contract {

class TimelineGlobal;
class ExportGlobal;
class SfxGlobal;
class TemplatesGlobal;
class TextPresetsGlobal;
class LottieGlobal;
class LibraryGlobal;
class StockGlobal;
class AiMediaGlobal;
class UpdatesGlobal;
class SettingsDialogGlobal;
class GadgetListModel;

// One published projection as the UI shows it.
struct ProjectionState {
    ProjectViewPtr view;
    std::int32_t missing_media_count = 0;
    bool can_undo = false;
    bool can_redo = false;
    bool has_unsaved_changes = false;
    bool has_project_path = false;
    QString project_name;
    QString project_key;
};

// project_view, missing_media_count, can_undo, can_redo,
// projection_revision + 1 (saturating), has_unsaved_changes,
// has_project_path, project_name, project_key.
void apply_projection(TimelineGlobal& timeline, const ProjectionState& state);

// Each adds 1, saturating at the int range.
void bump_session_epoch(TimelineGlobal& timeline);
void bump_keyframe_commit_epoch(TimelineGlobal& timeline);

struct ExportReport {
    bool running = false;
    std::int64_t frames_done = 0;
    std::int64_t frames_total = 0;
    bool done = false;
    bool failed = false;
    QString message;
};

// exporting, frames_done, frames_total, export_progress, export_done,
// export_failed, export_message. Frame counts saturate to the int range;
// the progress is done / total within 0 … 1, and 0 without a total.
void apply_export_progress(ExportGlobal& exported, const ExportReport& report);

// Catalogue state reports: the state word, then the message. A templates
// report "loading" also empties the rows; a stock report "searching" also
// empties the rows and clears stock_has_more and stock_busy.
void apply_catalogue_state(SfxGlobal& g, const QString& state, const QString& message);
void apply_catalogue_state(TemplatesGlobal& g, const QString& state, const QString& message);
void apply_catalogue_state(TextPresetsGlobal& g, const QString& state, const QString& message);
void apply_catalogue_state(LottieGlobal& g, const QString& state, const QString& message);
void apply_catalogue_state(LibraryGlobal& g, const QString& state, const QString& message);
void apply_catalogue_state(StockGlobal& g, const QString& state, const QString& message);

// Catalogue results: the rows, then the state word, then the message is
// cleared.
void apply_catalogue_result(SfxGlobal& g, QList<QVariant> rows, const QString& state);
void apply_catalogue_result(TemplatesGlobal& g, QList<QVariant> rows, const QString& state);
void apply_catalogue_result(TextPresetsGlobal& g, QList<QVariant> rows, const QString& state);
void apply_catalogue_result(LottieGlobal& g, QList<QVariant> rows, const QString& state);
void apply_catalogue_result(LibraryGlobal& g, QList<QVariant> rows, const QString& state);
// Stock results: the rows, the state word, stock_has_more, stock_busy false.
void apply_stock_result(StockGlobal& g, QList<QVariant> rows, const QString& state, bool has_more);

// Sets one field of one row in place (a row's state word); false when the
// row or the field does not exist.
bool set_row_field(GadgetListModel& model, int row, const char* field, const QVariant& value);

// AI media: the provider note with its flag; a generation starting (busy,
// message) or ending (not busy, message); an import refused.
void apply_ai_provider_status(AiMediaGlobal& g, const QString& note, bool configured);
void apply_ai_generation_started(AiMediaGlobal& g, const QString& message);
void apply_ai_generation_ended(AiMediaGlobal& g, const QString& message);
void apply_ai_import_refused(AiMediaGlobal& g);

void apply_update_available(UpdatesGlobal& g, const QString& version);

// A connection test or model refresh ended: connection_testing false, then
// connection_ok and connection_message, then the models (when refreshed).
void apply_connection_result(SettingsDialogGlobal& g, bool ok, const QString& message,
                             const std::optional<QStringList>& models);

// A cache operation ended. Without rows (a failed refresh) the rows stay.
struct CacheRefresh {
    std::optional<QList<QVariant>> rows;
    QString status;
    QString error;
};
// cache_busy_key emptied, cache_items, cache_status, cache_error,
// cache_busy false.
void publish_cache_refresh(SettingsDialogGlobal& g, const CacheRefresh& refresh);

}  // namespace tarvine::desktop::ui_contract
