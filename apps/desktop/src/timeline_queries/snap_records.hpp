#pragma once

// The answers of the snapping and ruler queries as the UI reads them: value
// gadgets carried in a QVariant (an absent plan is an undefined QVariant).
// They are filled from the toolkit-free records of snap and ruler.

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>

namespace tarvine::desktop::timeline_queries {

class SnapHit {
    Q_GADGET
    Q_PROPERTY(int line MEMBER line)
    Q_PROPERTY(int start MEMBER start)
    Q_PROPERTY(bool snapped MEMBER snapped)

public:
    int line = 0;
    int start = 0;
    bool snapped = false;
};

class MovePlan {
    Q_GADGET
    Q_PROPERTY(QString track_id MEMBER track_id)
    Q_PROPERTY(int magnet_position MEMBER magnet_position)
    Q_PROPERTY(int duration MEMBER duration)
    Q_PROPERTY(int start MEMBER start)
    Q_PROPERTY(int snap_line MEMBER snap_line)
    Q_PROPERTY(int track_index MEMBER track_index)
    Q_PROPERTY(bool snapped MEMBER snapped)
    Q_PROPERTY(bool magnet MEMBER magnet)
    Q_PROPERTY(bool new_track MEMBER new_track)
    Q_PROPERTY(bool unchanged MEMBER unchanged)

public:
    QString track_id;
    int magnet_position = 0;
    int duration = 0;
    int start = 0;
    int snap_line = 0;
    int track_index = 0;
    bool snapped = false;
    bool magnet = false;
    bool new_track = false;
    bool unchanged = false;
};

class ClipGhost {
    Q_GADGET
    Q_PROPERTY(QColor colour MEMBER colour)
    Q_PROPERTY(int duration MEMBER duration)
    Q_PROPERTY(int track_index MEMBER track_index)
    Q_PROPERTY(int start MEMBER start)

public:
    QColor colour;
    int duration = 0;
    int track_index = 0;
    int start = 0;
};

class TrimPlan {
    Q_GADGET
    Q_PROPERTY(QVariantList ghosts MEMBER ghosts)
    Q_PROPERTY(int duration MEMBER duration)
    Q_PROPERTY(int start MEMBER start)
    Q_PROPERTY(int snap_line MEMBER snap_line)
    Q_PROPERTY(bool snapped MEMBER snapped)
    Q_PROPERTY(bool unchanged MEMBER unchanged)

public:
    QVariantList ghosts;  // ClipGhost
    int duration = 0;
    int start = 0;
    int snap_line = 0;
    bool snapped = false;
    bool unchanged = false;
};

class DropPlan {
    Q_GADGET
    Q_PROPERTY(QString track_id MEMBER track_id)
    Q_PROPERTY(int magnet_position MEMBER magnet_position)
    Q_PROPERTY(int start MEMBER start)
    Q_PROPERTY(int snap_line MEMBER snap_line)
    Q_PROPERTY(int track_index MEMBER track_index)
    Q_PROPERTY(bool snapped MEMBER snapped)
    Q_PROPERTY(bool magnet MEMBER magnet)

public:
    QString track_id;
    int magnet_position = 0;
    int start = 0;
    int snap_line = 0;
    int track_index = 0;
    bool snapped = false;
    bool magnet = false;
};

class JunctionHit {
    Q_GADGET
    Q_PROPERTY(QString left_clip_id MEMBER left_clip_id)
    Q_PROPERTY(int position MEMBER position)
    Q_PROPERTY(int track_index MEMBER track_index)
    Q_PROPERTY(bool found MEMBER found)

public:
    QString left_clip_id;
    int position = 0;
    int track_index = 0;
    bool found = false;
};

class ClipPlacement {
    Q_GADGET
    Q_PROPERTY(QString clip_id MEMBER clip_id)
    Q_PROPERTY(QString track_id MEMBER track_id)
    Q_PROPERTY(int start MEMBER start)

public:
    QString clip_id;
    QString track_id;
    int start = 0;
};

class GroupMovePlan {
    Q_GADGET
    Q_PROPERTY(QVariantList ghosts MEMBER ghosts)
    Q_PROPERTY(QVariantList placements MEMBER placements)
    Q_PROPERTY(int delta MEMBER delta)
    Q_PROPERTY(int track_delta MEMBER track_delta)
    Q_PROPERTY(int snap_line MEMBER snap_line)
    Q_PROPERTY(bool snapped MEMBER snapped)
    Q_PROPERTY(bool unchanged MEMBER unchanged)
    Q_PROPERTY(bool valid MEMBER valid)

public:
    QVariantList ghosts;      // ClipGhost
    QVariantList placements;  // ClipPlacement
    int delta = 0;
    int track_delta = 0;
    int snap_line = 0;
    bool snapped = false;
    bool unchanged = true;
    bool valid = false;
};

class RulerTick {
    Q_GADGET
    Q_PROPERTY(float x MEMBER x)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(bool major MEMBER major)

public:
    float x = 0.0F;
    QString label;
    bool major = false;
};

}  // namespace tarvine::desktop::timeline_queries
