/*
 * Renders an SVG file into a transparent image of the wanted size; the pixmap function converts
 * that same image.
 */
#include "ui/widgets/svgpicture.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

QImage RenderSvgImage(const QString &path, const QSize &box, qreal devicePixelRatio)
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
        // A 100 by 50 picture in a 32 by 32 box becomes 32 by 16; smaller pictures are enlarged
        // likewise.
        size.scale(box, Qt::KeepAspectRatio);
    }
    if (size.isEmpty())
        return {};
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    // At ratio 2 that picture holds 64 by 32 pixels and still draws as 32 by 16.
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

QPixmap RenderSvg(const QString &path, const QSize &box, qreal devicePixelRatio)
{
    return QPixmap::fromImage(RenderSvgImage(path, box, devicePixelRatio));
}
