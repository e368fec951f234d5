#pragma once

// One saved project as the home screen lists it: the element type of
// TimelineGlobal::projects.

#include <QMetaType>
#include <QString>

namespace tarvine::desktop::ui_contract {

class ProjectRow {
    Q_GADGET
    Q_PROPERTY(QString modified MEMBER modified)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString path MEMBER path)

public:
    QString modified;  // how long ago the project file changed, as display text
    QString name;
    QString path;  // the project file: the project's identity
    bool operator==(const ProjectRow&) const = default;
};

}  // namespace tarvine::desktop::ui_contract
