#pragma once

// The rows of the template gallery: one `TemplateRow` per catalogue entry,
// built by the catalogue worker, and the id-checked updates of a single row
// (download progress, install states, the loaded preview picture).

#include <QImage>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>

namespace tarvine::desktop::ui_contract {

class TemplatesGlobal;

class TemplateRow {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString author MEMBER author)
    Q_PROPERTY(QString category MEMBER category)
    Q_PROPERTY(QString meta MEMBER meta)
    Q_PROPERTY(QImage preview MEMBER preview)
    Q_PROPERTY(bool preview_ready MEMBER preview_ready)
    Q_PROPERTY(QString state MEMBER state)
    Q_PROPERTY(float progress MEMBER progress)

public:
    QString id;
    QString name;
    QString author;
    QString category;
    QString meta;
    QImage preview;
    bool preview_ready = false;
    QString state;
    float progress = 0.0F;
};

// The fields of a catalogue entry that a row shows.
struct TemplateEntry {
    QString id;
    QString name;
    QString category;
    std::optional<QString> author;
    std::optional<double> duration_seconds;
    std::optional<int> slot_count;
    std::optional<int> min_schema_version;
};

// "0:07 · 3 clips", "12:30 · 1 clip", "0:07", "" ...
[[nodiscard]] QString template_meta(std::optional<double> duration_seconds, std::optional<int> slot_count);

// A fresh row for `entry`; a row of `previous_rows` with the same id passes
// its loaded picture on, so reloading a category does not blank the cards.
[[nodiscard]] TemplateRow template_row(const TemplateEntry& entry, const QList<QVariant>& previous_rows);

// One change to a row: a state word (with the download fraction while
// "downloading"), or the decoded preview picture.
struct TemplateRowChange {
    QString state;
    float progress = 0.0F;
    std::optional<QImage> preview;
};

// UI thread. Applies `change` to the row at `index` only while that row still
// has `id`: the list may have been replaced since the worker read it. Returns
// whether the row changed.
bool update_template_row(TemplatesGlobal& g, int index, const QString& id, const TemplateRowChange& change);

}  // namespace tarvine::desktop::ui_contract

Q_DECLARE_METATYPE(tarvine::desktop::ui_contract::TemplateRow)
