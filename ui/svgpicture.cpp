/*
 * Draws an SVG file into a transparent pixmap that fits the given box with its proportions kept; a
 * missing or invalid file gives a null pixmap.
 */
#include "ui/svgpicture.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

QPixmap RenderSvg(const QString &path, const QSize &box, qreal devicePixelRatio)
{
    if (path.isEmpty() || !QFile::exists(path))
        return {};
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    QSize size = renderer.defaultSize();
    if (box.isValid()) {
        if (size.isEmpty())
            size = box;
        // A 100x50 picture in a 40x40 box becomes 40x20.
        size.scale(box, Qt::KeepAspectRatio);
    }
    if (size.isEmpty())
        return {};
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    // At a ratio of 2 that picture holds 80x40 pixels, yet still measures 40x20 in a layout.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}
