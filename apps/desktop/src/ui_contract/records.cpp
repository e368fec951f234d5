#include "ui_contract/records.hpp"

namespace tarvine::desktop::ui_contract {

namespace {
QString text(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
}  // namespace

const ProjectViewData& ProjectView::data() const {
    static const ProjectViewData empty;
    return data_ ? *data_ : empty;
}

QString ProjectView::project_id() const { return text(data().project_id); }
QString ProjectView::name() const { return text(data().name); }
QString ProjectView::sequence_id() const { return text(data().sequence_id); }
QString ProjectView::sequence_name() const { return text(data().sequence_name); }
QString ProjectView::agent_rules() const { return text(data().agent_rules); }
QColor ProjectView::canvas_background() const { return to_qcolor(data().canvas_background); }

QColor to_qcolor(RowColor c) { return QColor(c.r, c.g, c.b, c.a); }

SelectionState UiRecords::selection_state(const QString& clip_id, const QString& track_id,
                                          const QStringList& clip_ids) const {
    return SelectionState{clip_id, track_id, clip_ids};
}

TimelineExtent UiRecords::timeline_extent(int extent, int rate_num, int rate_den) const {
    return TimelineExtent{extent, rate_num, rate_den};
}

TypeStyle* UiRecords::type_style(double size, int weight, bool italic) {
    auto& style = type_styles_[{size, weight, italic}];
    if (style == nullptr) style = new TypeStyle(size, weight, italic);
    // Parented: QML never takes it over and never collects it.
    style->setParent(this);
    return style;
}

}  // namespace tarvine::desktop::ui_contract
