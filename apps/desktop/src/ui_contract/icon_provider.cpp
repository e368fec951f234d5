#include "ui_contract/icon_provider.hpp"

#include <QColor>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

namespace tarvine::desktop::ui_contract {

IconProvider::IconProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage IconProvider::requestImage(const QString& id, QSize* size, const QSize& requested) {
    // Names are plain icon names: nothing in an id can reach another file.
    static const QRegularExpression form(QStringLiteral("^([a-z][a-z-]*)/([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"));
    const QRegularExpressionMatch m = form.match(id);
    const QSize out = requested.isValid() && !requested.isEmpty() ? requested : QSize(24, 24);
    QImage image(out, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (size != nullptr) *size = out;
    if (!m.hasMatch()) return image;

    QSvgRenderer svg(QStringLiteral(":/qt/qml/Tarvine/icons/%1.svg").arg(m.captured(1)));
    if (!svg.isValid()) return image;
    QSizeF fitted = svg.defaultSize();
    fitted.scale(out, Qt::KeepAspectRatio);
    const QRectF target((out.width() - fitted.width()) / 2, (out.height() - fitted.height()) / 2, fitted.width(),
                        fitted.height());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter, target);
    // Keep the drawn shape, replace its colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), QColor(QLatin1Char('#') + m.captured(2)));
    return image;
}

}  // namespace tarvine::desktop::ui_contract
