#pragma once

// QML-side rows of a published ProjectView: each row gadget points into the
// view's immutable data (the data stays alive as long as any row does), and
// the view's lists are built into list models the first time QML asks.

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "ui_contract/project_view_data.hpp"

namespace tarvine::desktop::ui_contract {

class GadgetListModel;

class MediaPoolRow {
    Q_GADGET
    QML_VALUE_TYPE(mediaPoolRow)
    Q_PROPERTY(QString id READ id)
    Q_PROPERTY(QString name READ name)
    Q_PROPERTY(QString path READ path)
    Q_PROPERTY(QString duration_text READ duration_text)
    Q_PROPERTY(int duration_frames READ duration_frames)
    Q_PROPERTY(int width READ width)
    Q_PROPERTY(int height READ height)
    Q_PROPERTY(bool has_audio READ has_audio)
    Q_PROPERTY(bool audio_only READ audio_only)
    Q_PROPERTY(bool is_image READ is_image)
    Q_PROPERTY(bool missing READ missing)
    Q_PROPERTY(int use_count READ use_count)

public:
    MediaPoolRow() = default;
    explicit MediaPoolRow(std::shared_ptr<const MediaPoolRowData> row) : row_(std::move(row)) {}
    [[nodiscard]] const MediaPoolRowData& row() const;

    [[nodiscard]] QString id() const;
    [[nodiscard]] QString name() const;
    [[nodiscard]] QString path() const;
    [[nodiscard]] QString duration_text() const;
    [[nodiscard]] int duration_frames() const { return row().duration_frames; }
    [[nodiscard]] int width() const { return row().width; }
    [[nodiscard]] int height() const { return row().height; }
    [[nodiscard]] bool has_audio() const { return row().has_audio; }
    [[nodiscard]] bool audio_only() const { return row().audio_only; }
    [[nodiscard]] bool is_image() const { return row().is_image; }
    [[nodiscard]] bool missing() const { return row().missing; }
    [[nodiscard]] int use_count() const { return row().use_count; }

private:
    std::shared_ptr<const MediaPoolRowData> row_;
};

class MarkerRow {
    Q_GADGET
    QML_VALUE_TYPE(markerRow)
    Q_PROPERTY(QString color_key READ color_key)
    Q_PROPERTY(QString id READ id)
    Q_PROPERTY(QString name READ name)
    Q_PROPERTY(QColor color READ color)
    Q_PROPERTY(int tick READ tick)

public:
    MarkerRow() = default;
    explicit MarkerRow(std::shared_ptr<const MarkerRowData> row) : row_(std::move(row)) {}
    [[nodiscard]] const MarkerRowData& row() const;

    [[nodiscard]] QString color_key() const;
    [[nodiscard]] QString id() const;
    [[nodiscard]] QString name() const;
    [[nodiscard]] QColor color() const;
    [[nodiscard]] int tick() const { return row().tick; }

private:
    std::shared_ptr<const MarkerRowData> row_;
};

class TransitionRow {
    Q_GADGET
    QML_VALUE_TYPE(transitionRow)
    Q_PROPERTY(QString name READ name)
    Q_PROPERTY(QString clip_id READ clip_id)
    Q_PROPERTY(QString transition_id READ transition_id)
    Q_PROPERTY(int cut_tick READ cut_tick)
    Q_PROPERTY(int duration READ duration)

public:
    TransitionRow() = default;
    explicit TransitionRow(std::shared_ptr<const TransitionRowData> row) : row_(std::move(row)) {}
    [[nodiscard]] const TransitionRowData& row() const;

    [[nodiscard]] QString name() const;
    [[nodiscard]] QString clip_id() const;
    [[nodiscard]] QString transition_id() const;
    [[nodiscard]] int cut_tick() const { return row().cut_tick; }
    [[nodiscard]] int duration() const { return row().duration; }

private:
    std::shared_ptr<const TransitionRowData> row_;
};

class ClipRow {
    Q_GADGET
    QML_VALUE_TYPE(clipRow)
    Q_PROPERTY(QString id READ id)
    Q_PROPERTY(QString link_group READ link_group)
    Q_PROPERTY(int start_tick READ start_tick)
    Q_PROPERTY(int duration_ticks READ duration_ticks)
    Q_PROPERTY(int head_room READ head_room)
    Q_PROPERTY(int tail_room READ tail_room)
    Q_PROPERTY(QList<int> beat_ticks READ beat_ticks)
    Q_PROPERTY(int source_kind READ source_kind)
    Q_PROPERTY(int natural_width READ natural_width)
    Q_PROPERTY(int natural_height READ natural_height)
    Q_PROPERTY(bool has_video READ has_video)
    Q_PROPERTY(bool is_image READ is_image)
    Q_PROPERTY(bool has_audio READ has_audio)
    Q_PROPERTY(bool is_text READ is_text)
    Q_PROPERTY(int text_align_h READ text_align_h)
    Q_PROPERTY(int text_align_v READ text_align_v)

public:
    ClipRow() = default;
    explicit ClipRow(std::shared_ptr<const ClipRowData> row) : row_(std::move(row)) {}
    [[nodiscard]] const ClipRowData& row() const;

    [[nodiscard]] QString id() const;
    [[nodiscard]] QString link_group() const;
    [[nodiscard]] int start_tick() const { return row().start_tick; }
    [[nodiscard]] int duration_ticks() const { return row().duration_ticks; }
    [[nodiscard]] int head_room() const { return row().head_room; }
    [[nodiscard]] int tail_room() const { return row().tail_room; }
    [[nodiscard]] QList<int> beat_ticks() const;
    [[nodiscard]] int source_kind() const { return static_cast<int>(row().source_kind); }
    [[nodiscard]] int natural_width() const { return row().natural_width; }
    [[nodiscard]] int natural_height() const { return row().natural_height; }
    [[nodiscard]] bool has_video() const { return row().has_video; }
    [[nodiscard]] bool is_image() const { return row().is_image; }
    [[nodiscard]] bool has_audio() const { return row().has_audio; }
    [[nodiscard]] bool is_text() const { return row().is_text; }
    [[nodiscard]] int text_align_h() const { return static_cast<int>(row().text_align_h); }
    [[nodiscard]] int text_align_v() const { return static_cast<int>(row().text_align_v); }

private:
    std::shared_ptr<const ClipRowData> row_;
};

class TrackRow {
    Q_GADGET
    QML_VALUE_TYPE(trackRow)
    Q_PROPERTY(tarvine::desktop::ui_contract::GadgetListModel* clips READ clips)
    Q_PROPERTY(tarvine::desktop::ui_contract::GadgetListModel* transitions READ transitions)
    Q_PROPERTY(QString id READ id)
    Q_PROPERTY(QString name READ name)
    Q_PROPERTY(QColor color READ color)
    Q_PROPERTY(int kind READ kind)
    Q_PROPERTY(bool duck_source READ duck_source)
    Q_PROPERTY(bool enabled READ enabled)
    Q_PROPERTY(bool main READ main)
    Q_PROPERTY(bool locked READ locked)
    Q_PROPERTY(bool muted READ muted)
    Q_PROPERTY(bool pinned READ pinned)

public:
    TrackRow() = default;
    TrackRow(std::shared_ptr<const TrackRowData> row, GadgetListModel* clips, GadgetListModel* transitions)
        : row_(std::move(row)), clips_(clips), transitions_(transitions) {}
    [[nodiscard]] const TrackRowData& row() const;

    [[nodiscard]] GadgetListModel* clips() const { return clips_; }
    [[nodiscard]] GadgetListModel* transitions() const { return transitions_; }
    [[nodiscard]] QString id() const;
    [[nodiscard]] QString name() const;
    [[nodiscard]] QColor color() const;
    [[nodiscard]] int kind() const { return row().kind; }
    [[nodiscard]] bool duck_source() const { return row().duck_source; }
    [[nodiscard]] bool enabled() const { return row().enabled; }
    [[nodiscard]] bool main() const { return row().main; }
    [[nodiscard]] bool locked() const { return row().locked; }
    [[nodiscard]] bool muted() const { return row().muted; }
    [[nodiscard]] bool pinned() const { return row().pinned; }

private:
    std::shared_ptr<const TrackRowData> row_;
    // Owned by the view's models, which live as long as the view.
    GadgetListModel* clips_ = nullptr;
    GadgetListModel* transitions_ = nullptr;
};

// The list models of one published view, built once on first use.
class ProjectViewModels {
public:
    explicit ProjectViewModels(ProjectViewPtr data) : data_(std::move(data)) {}
    ~ProjectViewModels();
    ProjectViewModels(const ProjectViewModels&) = delete;
    ProjectViewModels& operator=(const ProjectViewModels&) = delete;

    GadgetListModel* tracks();
    GadgetListModel* media();
    GadgetListModel* audio_media();
    GadgetListModel* markers();

private:
    GadgetListModel* make();

    ProjectViewPtr data_;
    QList<GadgetListModel*> owned_;
    GadgetListModel* tracks_ = nullptr;
    GadgetListModel* media_ = nullptr;
    GadgetListModel* audio_media_ = nullptr;
    GadgetListModel* markers_ = nullptr;
};

}  // namespace tarvine::desktop::ui_contract
