#include "engine/gridcolumn.h"
#include "engine/statewords.h"
#include "engine/videogridmodel.h"
#include "ui/tvconverter_main_form.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

namespace {

// A few slides in every state, to look at the window without the engine.
void fillDemoRows(VideoGridModel &model)
{
    struct Demo {
        const char *name, *details, *state, *status;
        int progress;
        QColor tint;
    };
    const Demo rows[] = {
        {"holiday_2025_beach.mp4", "Getting file details...", "-1", "", 0, {}},
        {"interview take 3.mkv", "Format: mkv | Duration: 00:12:41 | Filesize: 812.3 MB", "convert", "", 0, QColor(60, 110, 60)},
        {"concert.avi", "Format: avi | Duration: 01:02:03 | Filesize: 1.4 GB", "convert", "Waiting to be converted...", 0, QColor(120, 60, 40)},
        {"a very long file name that does not fit into its box at all, really not - final cut v2.mov",
         "Format: mov | Duration: 00:03:10 | Filesize: 95.0 MB", "stopconv", "Ready in: 00:01:12", 47, QColor(40, 70, 130)},
        {"podcast-episode-12.mp3", "Format: mp3 | Duration: 00:45:00 | Filesize: 41.2 MB", "play", "File ready to play", 0, {}},
        {"broken.wmv", "Format: wmv | Duration: 00:00:10 | Filesize: 1.0 MB", "convert", "Conversion failed.", 12, QColor(90, 90, 90)},
    };
    int id = 1;
    for (const Demo &demo : rows) {
        const int row = model.appendRow();
        model.setText(row, nx_nume_video, QString::fromUtf8(demo.name));
        model.setText(row, nx_quality, QString::fromUtf8(demo.details));
        model.setNumber(row, NxProgressColumn1, demo.progress);
        model.setText(row, nx_file_size, QString::fromUtf8(demo.status));
        model.setText(row, nx_download_image, QString::fromUtf8(demo.state));
        model.setNumber(row, nx_video_ID, id++);
        if (demo.tint.isValid()) {
            QImage thumb(160, 90, QImage::Format_RGB32);
            thumb.fill(demo.tint);
            QPainter painter(&thumb);
            painter.fillRect(0, 60, 160, 30, demo.tint.darker(150));
            painter.setBrush(demo.tint.lighter(160));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QPoint(110, 30), 18, 18);
            painter.end();
            model.setPicture(row, nx_poza_yt, thumb);
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanta Free Video Converter - version 5.55"));
    VideoGridModel grid;
    TVConverter_Main_Form window;
    window.setGridModel(&grid);
    window.setFormats({{1, QStringLiteral("AVI")}, {8, QStringLiteral("MP4")}});
    window.setProfiles({{1, QStringLiteral("AVI Video [Same Quality and frame size]")}});
    if (app.arguments().contains(QStringLiteral("--demo")))
        fillDemoRows(grid);
    window.centreOnScreen();
    window.show();
    return app.exec();
}
