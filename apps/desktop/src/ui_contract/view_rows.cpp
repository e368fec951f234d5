#include "ui_contract/view_rows.hpp"

#include "ui_contract/gadget_list_model.hpp"
#include "ui_contract/records.hpp"

namespace tarvine::desktop::ui_contract {

namespace {
QString text(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

template <class Data>
const Data& or_default(const std::shared_ptr<const Data>& row) {
    static const Data empty;
    return row ? *row : empty;
}

// A row handle that keeps the whole view alive.
template <class Data>
std::shared_ptr<const Data> into(const ProjectViewPtr& view, const Data& row) {
    return std::shared_ptr<const Data>(view, &row);
}
}  // namespace

const MediaPoolRowData& MediaPoolRow::row() const { return or_default(row_); }
QString MediaPoolRow::id() const { return text(row().id); }
QString MediaPoolRow::name() const { return text(row().name); }
QString MediaPoolRow::path() const { return text(row().path); }
QString MediaPoolRow::duration_text() const { return text(row().duration_text); }

const MarkerRowData& MarkerRow::row() const { return or_default(row_); }
QString MarkerRow::color_key() const { return text(row().color_key); }
QString MarkerRow::id() const { return text(row().id); }
QString MarkerRow::name() const { return text(row().name); }
QColor MarkerRow::color() const { return to_qcolor(row().color); }

const TransitionRowData& TransitionRow::row() const { return or_default(row_); }
QString TransitionRow::name() const { return text(row().name); }
QString TransitionRow::clip_id() const { return text(row().clip_id); }
QString TransitionRow::transition_id() const { return text(row().transition_id); }

const ClipRowData& ClipRow::row() const { return or_default(row_); }
QString ClipRow::id() const { return text(row().id); }
QString ClipRow::link_group() const { return text(row().link_group); }
QList<int> ClipRow::beat_ticks() const { return QList<int>(row().beat_ticks.begin(), row().beat_ticks.end()); }

const TrackRowData& TrackRow::row() const { return or_default(row_); }
QString TrackRow::id() const { return text(row().id); }
QString TrackRow::name() const { return text(row().name); }
QColor TrackRow::color() const { return to_qcolor(row().color); }

ProjectViewModels::~ProjectViewModels() {
    // Views may still hold a model while the last copy of the record goes;
    // let the event loop delete them after the bindings moved on.
    for (GadgetListModel* m : owned_) m->deleteLater();
}

GadgetListModel* ProjectViewModels::make() {
    auto* m = new GadgetListModel();
    owned_.append(m);
    return m;
}

GadgetListModel* ProjectViewModels::tracks() {
    if (tracks_ != nullptr) return tracks_;
    tracks_ = make();
    tracks_->set_row_type(QMetaType::fromType<TrackRow>());
    if (!data_) return tracks_;
    QList<QVariant> rows;
    rows.reserve(static_cast<qsizetype>(data_->tracks.size()));
    for (const TrackRowData& track : data_->tracks) {
        GadgetListModel* clips = make();
        clips->set_row_type(QMetaType::fromType<ClipRow>());
        QList<QVariant> clip_rows;
        clip_rows.reserve(static_cast<qsizetype>(track.clips.size()));
        for (const ClipRowData& clip : track.clips) clip_rows.append(QVariant::fromValue(ClipRow(into(data_, clip))));
        clips->replace(std::move(clip_rows));
        GadgetListModel* transitions = make();
        transitions->set_row_type(QMetaType::fromType<TransitionRow>());
        QList<QVariant> transition_rows;
        for (const TransitionRowData& t : track.transitions) {
            transition_rows.append(QVariant::fromValue(TransitionRow(into(data_, t))));
        }
        transitions->replace(std::move(transition_rows));
        rows.append(QVariant::fromValue(TrackRow(into(data_, track), clips, transitions)));
    }
    tracks_->replace(std::move(rows));
    return tracks_;
}

namespace {
GadgetListModel* fill_media(GadgetListModel* m, const ProjectViewPtr& data,
                            const std::vector<MediaPoolRowData>* rows) {
    m->set_row_type(QMetaType::fromType<MediaPoolRow>());
    if (rows == nullptr) return m;
    QList<QVariant> out;
    out.reserve(static_cast<qsizetype>(rows->size()));
    for (const MediaPoolRowData& r : *rows) out.append(QVariant::fromValue(MediaPoolRow(into(data, r))));
    m->replace(std::move(out));
    return m;
}
}  // namespace

GadgetListModel* ProjectViewModels::media() {
    if (media_ == nullptr) media_ = fill_media(make(), data_, data_ ? &data_->media : nullptr);
    return media_;
}

GadgetListModel* ProjectViewModels::audio_media() {
    if (audio_media_ == nullptr) audio_media_ = fill_media(make(), data_, data_ ? &data_->audio_media : nullptr);
    return audio_media_;
}

GadgetListModel* ProjectViewModels::markers() {
    if (markers_ != nullptr) return markers_;
    markers_ = make();
    markers_->set_row_type(QMetaType::fromType<MarkerRow>());
    if (!data_) return markers_;
    QList<QVariant> rows;
    for (const MarkerRowData& r : data_->markers) rows.append(QVariant::fromValue(MarkerRow(into(data_, r))));
    markers_->replace(std::move(rows));
    return markers_;
}

}  // namespace tarvine::desktop::ui_contract
