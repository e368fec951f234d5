#pragma once

// Records declared by the UI that cross the boundary with the application.
// All are value types (Q_GADGET); QML makes them through UiRecords, because
// a JavaScript object passed where a gadget is expected is not converted.

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <memory>
#include <tuple>

#include "ui_contract/gadget_list_model.hpp"
#include "ui_contract/inspector_records.hpp"
#include "ui_contract/palette.hpp"
#include "ui_contract/project_view_data.hpp"
#include "ui_contract/view_rows.hpp"

namespace tarvine::desktop::ui_contract {

// The timeline selection: primary clip, its track, and every selected clip.
class SelectionState {
    Q_GADGET
    QML_VALUE_TYPE(selectionState)
    Q_PROPERTY(QString clip_id MEMBER clip_id)
    Q_PROPERTY(QString track_id MEMBER track_id)
    Q_PROPERTY(QStringList clip_ids MEMBER clip_ids)

public:
    QString clip_id;
    QString track_id;
    QStringList clip_ids;
    bool operator==(const SelectionState&) const = default;
};

// The timeline's length in frames of its own rate.
class TimelineExtent {
    Q_GADGET
    QML_VALUE_TYPE(timelineExtent)
    Q_PROPERTY(int extent MEMBER extent)
    Q_PROPERTY(int rate_num MEMBER rate_num)
    Q_PROPERTY(int rate_den MEMBER rate_den)

public:
    int extent = 0;
    int rate_num = 0;
    int rate_den = 0;
    bool operator==(const TimelineExtent&) const = default;
};

// The published project: a handle of one immutable ProjectViewData. Two
// views are equal only when they share the same data, so re-publishing
// notifies even when the content happens to match, and comparing is O(1).
class ProjectView {
    Q_GADGET
    QML_VALUE_TYPE(projectView)
    Q_PROPERTY(QString project_id READ project_id)
    Q_PROPERTY(QString name READ name)
    Q_PROPERTY(QString sequence_id READ sequence_id)
    Q_PROPERTY(QString sequence_name READ sequence_name)
    Q_PROPERTY(QString agent_rules READ agent_rules)
    Q_PROPERTY(int frame_rate_num READ frame_rate_num)
    Q_PROPERTY(int frame_rate_den READ frame_rate_den)
    Q_PROPERTY(int canvas_aspect READ canvas_aspect)
    Q_PROPERTY(QColor canvas_background READ canvas_background)
    Q_PROPERTY(double canvas_width READ canvas_width)
    Q_PROPERTY(double canvas_height READ canvas_height)
    Q_PROPERTY(int track_count READ track_count)
    Q_PROPERTY(int media_count READ media_count)
    Q_PROPERTY(int marker_count READ marker_count)
    // Rows for QML, built on first use and shared by every copy of the view.
    Q_PROPERTY(tarvine::desktop::ui_contract::GadgetListModel* tracks READ tracks)
    Q_PROPERTY(tarvine::desktop::ui_contract::GadgetListModel* media READ media)
    Q_PROPERTY(tarvine::desktop::ui_contract::GadgetListModel* audio_media READ audio_media)
    Q_PROPERTY(tarvine::desktop::ui_contract::GadgetListModel* markers READ markers)

public:
    ProjectView() : ProjectView(nullptr) {}
    explicit ProjectView(ProjectViewPtr data)
        : data_(std::move(data)), models_(std::make_shared<ProjectViewModels>(data_)) {}

    // Always a valid record: the default record when nothing was published.
    [[nodiscard]] const ProjectViewData& data() const;
    [[nodiscard]] const ProjectViewPtr& shared() const { return data_; }

    [[nodiscard]] QString project_id() const;
    [[nodiscard]] QString name() const;
    [[nodiscard]] QString sequence_id() const;
    [[nodiscard]] QString sequence_name() const;
    [[nodiscard]] QString agent_rules() const;
    [[nodiscard]] int frame_rate_num() const { return data().frame_rate_num; }
    [[nodiscard]] int frame_rate_den() const { return data().frame_rate_den; }
    [[nodiscard]] int canvas_aspect() const { return data().canvas_aspect; }
    [[nodiscard]] QColor canvas_background() const;
    [[nodiscard]] double canvas_width() const { return data().canvas_width; }
    [[nodiscard]] double canvas_height() const { return data().canvas_height; }
    [[nodiscard]] int track_count() const { return static_cast<int>(data().tracks.size()); }
    [[nodiscard]] int media_count() const { return static_cast<int>(data().media.size()); }
    [[nodiscard]] int marker_count() const { return static_cast<int>(data().markers.size()); }
    [[nodiscard]] GadgetListModel* tracks() const { return models_->tracks(); }
    [[nodiscard]] GadgetListModel* media() const { return models_->media(); }
    [[nodiscard]] GadgetListModel* audio_media() const { return models_->audio_media(); }
    [[nodiscard]] GadgetListModel* markers() const { return models_->markers(); }

    bool operator==(const ProjectView& other) const { return data_ == other.data_; }

private:
    ProjectViewPtr data_;
    std::shared_ptr<ProjectViewModels> models_;
};

[[nodiscard]] QColor to_qcolor(RowColor c);

// Builds records from QML.
class UiRecords : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE tarvine::desktop::ui_contract::SelectionState selection_state(
        const QString& clip_id, const QString& track_id, const QStringList& clip_ids) const;
    Q_INVOKABLE tarvine::desktop::ui_contract::TimelineExtent timeline_extent(int extent, int rate_num,
                                                                              int rate_den) const;
    // Default records, to be filled field by field.
    Q_INVOKABLE tarvine::desktop::ui_contract::TextStyleParams text_style_params() const { return {}; }
    Q_INVOKABLE tarvine::desktop::ui_contract::InspectorClip inspector_clip() const { return {}; }
    // A text style that is no palette style (a page title's own size). The
    // same style object for the same values, owned by the factory: labels
    // hold it by reference.
    Q_INVOKABLE tarvine::desktop::ui_contract::TypeStyle* type_style(double size, int weight, bool italic);

private:
    std::map<std::tuple<double, int, bool>, TypeStyle*> type_styles_;
};

}  // namespace tarvine::desktop::ui_contract
