/*
 * Renders the program's SVG pictures from the Qt resources and checks that they parse, state the
 * expected size and are not blank. The data function supplies a file name and size per row, and
 * the test function runs once for each row.
 */
#include "ui/uiresources.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtTest>

// Other windows load the pictures by these names; a renamed or broken file
// would show as an empty cell, not as an error.
class TestPictures : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first row, so the :/pictures/ paths are looked up only
    // after the resources have been set up.
    void initTestCase() { InitUiResources(); }
    void pictureRenders_data();
    void pictureRenders();
};

void TestPictures::pictureRenders_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::newRow("convert") << "convert.svg" << QSize(32, 32);
    QTest::newRow("stop") << "stop.svg" << QSize(32, 32);
    QTest::newRow("play") << "play.svg" << QSize(32, 32);
    QTest::newRow("delete") << "delete.svg" << QSize(32, 32);
    QTest::newRow("default thumbnail") << "default_thumbnail.svg" << QSize(48, 48);
    QTest::newRow("title background") << "title_background.svg" << QSize(888, 71);
    QTest::newRow("logo") << "logo.svg" << QSize(480, 58);
    QTest::newRow("program icon") << "program_icon.svg" << QSize(256, 256);
    QTest::newRow("about header") << "about_header.svg" << QSize(316, 79);
    // These share one size, and the file name doubles as the row name in a failure report.
    for (const char *glyph : {"add.svg", "folder.svg", "settings.svg", "help.svg", "empty.svg",
                              "close.svg", "web.svg", "forum.svg"})
        QTest::newRow(glyph) << QString::fromLatin1(glyph) << QSize(32, 32);
    QTest::newRow("convert button") << "convert_button.svg" << QSize(48, 48);
    QTest::newRow("social") << "social.svg" << QSize(120, 32);
    QTest::newRow("social pressed") << "social_pressed.svg" << QSize(120, 32);
    QTest::newRow("list arrow") << "arrow_down.svg" << QSize(10, 6);
}

void TestPictures::pictureRenders()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QSvgRenderer renderer(QStringLiteral(":/pictures/") + name);
    QVERIFY(renderer.isValid());
    QCOMPARE(renderer.defaultSize(), size);

    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; without this fill the count below would include
    // leftovers.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    // Any alpha above 0 counts, even a faint edge. For 32 x 32 the limit is 1024 / 4 = 256, so at
    // least 257 pixels are needed.
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    // Each picture covers a good part of its box.
    QVERIFY2(painted > image.width() * image.height() / 4, qPrintable(QString::number(painted)));
}

QTEST_MAIN(TestPictures)
#include "tst_ui_pictures.moc"
