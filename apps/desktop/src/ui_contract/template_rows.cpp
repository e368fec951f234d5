#include "ui_contract/template_rows.hpp"

#include <algorithm>
#include <cmath>

#include "ui_contract/gadget_list_model.hpp"
#include "ui_contract/shell_globals.hpp"

namespace tarvine::desktop::ui_contract {

QString template_meta(std::optional<double> duration_seconds, std::optional<int> slot_count) {
    QStringList parts;
    if (duration_seconds && std::isfinite(*duration_seconds)) {
        const auto total = static_cast<long long>(std::llround(std::max(0.0, *duration_seconds)));
        parts << QStringLiteral("%1:%2").arg(total / 60).arg(total % 60, 2, 10, QLatin1Char('0'));
    }
    if (slot_count && *slot_count == 1) {
        parts << QStringLiteral("1 clip");
    } else if (slot_count && *slot_count > 1) {
        parts << QStringLiteral("%1 clips").arg(*slot_count);
    }
    return parts.join(QStringLiteral(" · "));
}

TemplateRow template_row(const TemplateEntry& entry, const QList<QVariant>& previous_rows) {
    TemplateRow row;
    row.id = entry.id;
    row.name = entry.name;
    row.category = entry.category;
    row.author = entry.author.value_or(QString());
    row.meta = template_meta(entry.duration_seconds, entry.slot_count);
    if (entry.min_schema_version && *entry.min_schema_version >= 3) row.state = QStringLiteral("unsupported");
    for (const QVariant& v : previous_rows) {
        if (!v.canConvert<TemplateRow>()) continue;
        const auto previous = v.value<TemplateRow>();
        if (previous.id == entry.id && previous.preview_ready) {
            row.preview = previous.preview;
            row.preview_ready = true;
            break;
        }
    }
    return row;
}

bool update_template_row(TemplatesGlobal& g, int index, const QString& id, const TemplateRowChange& change) {
    GadgetListModel& model = *g.template_items();
    if (index < 0 || index >= model.count()) return false;
    const QVariant current = model.get(index);
    if (!current.canConvert<TemplateRow>()) return false;
    auto row = current.value<TemplateRow>();
    if (row.id != id) return false;
    if (change.preview) {
        row.preview = *change.preview;
        row.preview_ready = true;
    } else {
        row.state = change.state;
        if (change.state == QLatin1String("downloading")) row.progress = std::clamp(change.progress, 0.0F, 1.0F);
    }
    return model.set_row(index, QVariant::fromValue(row));
}

}  // namespace tarvine::desktop::ui_contract
