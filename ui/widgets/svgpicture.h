#pragma once

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

// Draws an SVG picture of the program's resources straight with the SVG renderer.
// Loading it as an image instead would have Qt try every image format it knows
// to find out what the file is, which costs the window's start a load of plugins.
// The picture takes its own size, or, when box is given, the largest size that
// fits box with its aspect kept. Null when the file is missing or no SVG.
QPixmap RenderSvg(const QString &path, const QSize &box = {}, qreal devicePixelRatio = 1);

// The same as an image, which may be drawn on any thread, unlike a pixmap.
QImage RenderSvgImage(const QString &path, const QSize &box = {}, qreal devicePixelRatio = 1);
