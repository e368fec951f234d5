#pragma once

#include <QQuickImageProvider>

namespace tarvine::desktop::ui_contract {

// Serves the embedded outline icons tinted with one colour:
// "image://icons/<name>/<colour as rrggbb or aarrggbb>". The icons are drawn
// from their vector form at the requested size (fitted, proportions kept),
// so no shader effect is needed to colour them.
class IconProvider : public QQuickImageProvider {
public:
    IconProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requested) override;
};

}  // namespace tarvine::desktop::ui_contract
