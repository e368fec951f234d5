#pragma once

// The answers of the timeline extent and preview canvas queries as the UI
// reads them: value gadgets carried in a QVariant (an absent answer is an
// undefined QVariant), filled from the toolkit-free records of
// preview_geometry.

#include <QObject>
#include <QPointF>
#include <QString>
#include <QVariantList>

namespace tarvine::desktop::timeline_queries {

class TransformPreview {
    Q_GADGET
    Q_PROPERTY(float anchor_x MEMBER anchor_x)
    Q_PROPERTY(float anchor_y MEMBER anchor_y)
    Q_PROPERTY(float centre_x MEMBER centre_x)
    Q_PROPERTY(float centre_y MEMBER centre_y)
    Q_PROPERTY(float opacity MEMBER opacity)
    Q_PROPERTY(float position_x MEMBER position_x)
    Q_PROPERTY(float position_y MEMBER position_y)
    Q_PROPERTY(float rotation MEMBER rotation)
    Q_PROPERTY(float scale_x MEMBER scale_x)
    Q_PROPERTY(float scale_y MEMBER scale_y)
    Q_PROPERTY(bool changed MEMBER changed)
    Q_PROPERTY(bool snapped_x MEMBER snapped_x)
    Q_PROPERTY(bool snapped_y MEMBER snapped_y)
    Q_PROPERTY(bool valid MEMBER valid)

public:
    float anchor_x = 0.0F;
    float anchor_y = 0.0F;
    float centre_x = 0.0F;
    float centre_y = 0.0F;
    float opacity = 0.0F;
    float position_x = 0.0F;
    float position_y = 0.0F;
    float rotation = 0.0F;
    float scale_x = 0.0F;
    float scale_y = 0.0F;
    bool changed = false;
    bool snapped_x = false;
    bool snapped_y = false;
    bool valid = false;
};

class MotionPathPoint {
    Q_GADGET
    Q_PROPERTY(double x MEMBER x)
    Q_PROPERTY(double y MEMBER y)
    Q_PROPERTY(int tick MEMBER tick)
    Q_PROPERTY(bool selected MEMBER selected)

public:
    double x = 0.0;
    double y = 0.0;
    int tick = 0;
    bool selected = false;
};

class MotionPath {
    Q_GADGET
    Q_PROPERTY(QString path MEMBER path)
    Q_PROPERTY(QVariantList points MEMBER points)
    Q_PROPERTY(bool valid MEMBER valid)

public:
    QString path;
    QVariantList points;  // MotionPathPoint
    bool valid = false;
};

// A motion path handle's value: a position, or a tangent offset.
class PathHandle {
    Q_GADGET
    Q_PROPERTY(double x MEMBER x)
    Q_PROPERTY(double y MEMBER y)
    Q_PROPERTY(bool valid MEMBER valid)

public:
    double x = 0.0;
    double y = 0.0;
    bool valid = false;
};

// Empty ids: nothing was hit.
class ClipHit {
    Q_GADGET
    Q_PROPERTY(QString clip_id MEMBER clip_id)
    Q_PROPERTY(QString track_id MEMBER track_id)

public:
    QString clip_id;
    QString track_id;
};

class ClipOverlay {
    Q_GADGET
    Q_PROPERTY(QPointF anchor MEMBER anchor)
    Q_PROPERTY(QPointF top_left MEMBER top_left)
    Q_PROPERTY(QPointF top_right MEMBER top_right)
    Q_PROPERTY(QPointF bottom_right MEMBER bottom_right)
    Q_PROPERTY(QPointF bottom_left MEMBER bottom_left)
    Q_PROPERTY(bool valid MEMBER valid)

public:
    QPointF anchor;
    QPointF top_left;
    QPointF top_right;
    QPointF bottom_right;
    QPointF bottom_left;
    bool valid = false;
};

class SpritePlacement {
    Q_GADGET
    Q_PROPERTY(double width MEMBER width)
    Q_PROPERTY(double offset_x MEMBER offset_x)
    Q_PROPERTY(double offset_y MEMBER offset_y)
    Q_PROPERTY(double rotation MEMBER rotation)
    Q_PROPERTY(double scale MEMBER scale)
    Q_PROPERTY(bool valid MEMBER valid)

public:
    double width = 0.0;
    double offset_x = 0.0;
    double offset_y = 0.0;
    double rotation = 0.0;
    double scale = 0.0;
    bool valid = false;
};

// A clip's row with its transform evaluated at a tick.
class ClipTransformRow {
    Q_GADGET
    Q_PROPERTY(QString clip_id MEMBER clip_id)
    Q_PROPERTY(QString track_id MEMBER track_id)
    Q_PROPERTY(int track_index MEMBER track_index)
    Q_PROPERTY(int start MEMBER start)
    Q_PROPERTY(int duration MEMBER duration)
    Q_PROPERTY(int local_tick MEMBER local_tick)
    Q_PROPERTY(float position_x MEMBER position_x)
    Q_PROPERTY(float position_y MEMBER position_y)
    Q_PROPERTY(float anchor_x MEMBER anchor_x)
    Q_PROPERTY(float anchor_y MEMBER anchor_y)
    Q_PROPERTY(float scale_x MEMBER scale_x)
    Q_PROPERTY(float scale_y MEMBER scale_y)
    Q_PROPERTY(float rotation MEMBER rotation)
    Q_PROPERTY(float opacity MEMBER opacity)

public:
    QString clip_id;
    QString track_id;
    int track_index = 0;
    int start = 0;
    int duration = 0;
    int local_tick = 0;
    float position_x = 0.0F;
    float position_y = 0.0F;
    float anchor_x = 0.0F;
    float anchor_y = 0.0F;
    float scale_x = 0.0F;
    float scale_y = 0.0F;
    float rotation = 0.0F;
    float opacity = 0.0F;
};

}  // namespace tarvine::desktop::timeline_queries
