#include "engine/gridcolumn.h"
#include "engine/statewords.h"
#include "engine/videogridmodel.h"
#include "ui/flathint.h"
#include "ui/slidedelegate.h"
#include "ui/slidegridview.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {

// A grid shown at a fixed size, with rows whose VideoIDs differ from their positions,
// so that a mix-up of the two shows.
struct GridFixture
{
    VideoGridModel model;
    SlideGridView view;

    explicit GridFixture(int rows, int firstId = 11)
    {
        for (int i = 0; i < rows; ++i)
            addRow(QString::number(firstId + i), StateWord::Convert);
        view.setGridModel(&model);
        view.resize(900, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }

    int addRow(const QString &videoId, const QString &state, const QString &name = QStringLiteral("clip.mp4"))
    {
        const int row = model.appendRow();
        model.setText(row, nx_nume_video, name);
        model.setText(row, nx_download_image, state);
        model.setText(row, nx_video_ID, videoId);
        return row;
    }

    QStringList idsTopDown() const
    {
        QStringList ids;
        for (int row = 0; row < model.rowCount(); ++row)
            ids << model.text(row, nx_video_ID);
        return ids;
    }

    QStringList numbersTopDown() const
    {
        QStringList numbers;
        for (int row = 0; row < model.rowCount(); ++row)
            numbers << model.text(row, nx_count);
        return numbers;
    }

    QPoint centreOf(int row, int column) const { return view.cellRect(row, column).center(); }
};

QStringList sequence(int first, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QString::number(first + i);
    return list;
}

} // namespace

class TestSlideGrid : public QObject
{
    Q_OBJECT

private slots:
    void rowNumbersFollowAddedRows();
    void moveKeepsVideoIdsAndRenumbers_data();
    void moveKeepsVideoIdsAndRenumbers();
    void draggingASlideMovesIt_data();
    void draggingASlideMovesIt();
    void removingRowsRenumbers();
    void iconClicksReportTheRowsVideoId_data();
    void iconClicksReportTheRowsVideoId();
    void clickFollowsTheStateWordAtClickTime();
    void doubleClickOnThumbnailOnly_data();
    void doubleClickOnThumbnailOnly();
    void doubleClickOnActionIconIsOneClick();
    void hints_data();
    void hints();
    void hintOfTextCellsOnlyWhenCut();
    void failedStatusHintGivesTheReason();
    void hintShownInHintWindow();
    void slidesSpanTheViewAtUniformHeight();
    void boxesKeepTheirAnchors_data();
    void boxesKeepTheirAnchors();
    void progressBarHiddenAtZero_data();
    void progressBarHiddenAtZero();
    void selectionColours_data();
    void selectionColours();
    void thumbnailBoxShowsOnlyAPicture_data();
    void thumbnailBoxShowsOnlyAPicture();
    void otherColumnChangesRepaintTheSlide();
};

void TestSlideGrid::rowNumbersFollowAddedRows()
{
    GridFixture grid(3);
    QCOMPARE(grid.numbersTopDown(), sequence(1, 3));
    grid.addRow(QStringLiteral("99"), StateWord::Probing);
    QCOMPARE(grid.numbersTopDown(), sequence(1, 4));
}

void TestSlideGrid::moveKeepsVideoIdsAndRenumbers_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("ids");

    QTest::newRow("last to top") << 4 << 0 << QStringList{"15", "11", "12", "13", "14"};
    QTest::newRow("top to last") << 0 << 4 << QStringList{"12", "13", "14", "15", "11"};
    QTest::newRow("one down") << 1 << 2 << QStringList{"11", "13", "12", "14", "15"};
    QTest::newRow("one up") << 3 << 2 << QStringList{"11", "12", "14", "13", "15"};
}

void TestSlideGrid::moveKeepsVideoIdsAndRenumbers()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, ids);

    GridFixture grid(5);
    QSignalSpy moved(&grid.view, &SlideGridView::rowMoved);
    QVERIFY(grid.view.moveRow(from, to));
    QCOMPARE(grid.idsTopDown(), ids);
    QCOMPARE(grid.numbersTopDown(), sequence(1, 5));
    for (int row = 0; row < ids.size(); ++row)
        QCOMPARE(grid.model.GetRowbyVideoID(ids[row]), row);
    QCOMPARE(grid.view.selectedRow(), to);
    QCOMPARE(moved.size(), 1);
    QCOMPARE(moved.first().at(0).toInt(), from);
    QCOMPARE(moved.first().at(1).toInt(), to);
}

void TestSlideGrid::draggingASlideMovesIt_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("gapY");   // y of the gap between slides, in slide heights
    QTest::addColumn<QStringList>("ids");

    QTest::newRow("third to top") << 2 << 0 << QStringList{"13", "11", "12", "14"};
    QTest::newRow("first below second") << 0 << 2 << QStringList{"12", "11", "13", "14"};
    QTest::newRow("first to bottom") << 0 << 4 << QStringList{"12", "13", "14", "11"};
    QTest::newRow("dropped where it was") << 1 << 1 << QStringList{"11", "12", "13", "14"};
}

void TestSlideGrid::draggingASlideMovesIt()
{
    QFETCH(int, from);
    QFETCH(int, gapY);
    QFETCH(QStringList, ids);

    GridFixture grid(4);
    QWidget *viewport = grid.view.viewport();
    const QPoint start = grid.centreOf(from, nx_nume_video);
    const QPoint end(start.x(), gapY * SlideDelegate::SlideHeight + 2);
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    // Move in steps, as a hand does; the button stays held.
    for (int step = 1; step <= 4; ++step) {
        QMouseEvent move(QEvent::MouseMove, start + (end - start) * step / 4,
                         viewport->mapToGlobal(start + (end - start) * step / 4), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
    QCOMPARE(grid.idsTopDown(), ids);
    QCOMPARE(grid.numbersTopDown(), sequence(1, 4));
}

void TestSlideGrid::removingRowsRenumbers()
{
    GridFixture grid(5);
    QSignalSpy counted(&grid.view, &SlideGridView::rowCountChanged);
    QVERIFY(grid.model.removeRows(1, 2));
    QCOMPARE(grid.idsTopDown(), (QStringList{"11", "14", "15"}));
    QCOMPARE(counted.last().at(0).toInt(), 3);
    QTRY_COMPARE(grid.numbersTopDown(), sequence(1, 3));
    // Emptying from the top, one row at a time, and a move in between.
    grid.addRow(QStringLiteral("20"), StateWord::Convert);
    grid.addRow(QStringLiteral("21"), StateWord::Convert);
    grid.model.removeRows(0, 1);
    grid.view.moveRow(3, 0);
    grid.model.removeRows(1, 1);
    QCOMPARE(grid.idsTopDown(), (QStringList{"21", "15", "20"}));
    QTRY_COMPARE(grid.numbersTopDown(), sequence(1, 3));
    grid.model.clear();
    QCOMPARE(counted.last().at(0).toInt(), 0);
    grid.addRow(QStringLiteral("16"), StateWord::Probing);
    QCOMPARE(grid.numbersTopDown(), sequence(1, 1));
}

void TestSlideGrid::iconClicksReportTheRowsVideoId_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("expected");   // the signal that must fire, or empty

    const QList<QPair<QString, QString>> actions{{StateWord::Convert, "convert"},
                                                 {StateWord::StopConv, "stop"},
                                                 {StateWord::Play, "play"},
                                                 {StateWord::Probing, ""},
                                                 {QStringLiteral("Convert"), ""},
                                                 {QString(), ""}};
    for (const auto &[state, signal] : actions) {
        const QByteArray tag = state.isEmpty() ? QByteArray("empty word") : state.toUtf8();
        QTest::newRow(tag + " action") << state << int(nx_download_image) << signal;
        QTest::newRow(tag + " delete") << state << int(nx_delete_image) << QStringLiteral("delete");
    }
    QTest::newRow("name") << StateWord::Convert << int(nx_nume_video) << QString();
    QTest::newRow("progress") << StateWord::StopConv << int(NxProgressColumn1) << QString();
    QTest::newRow("thumbnail") << StateWord::Play << int(nx_poza_yt) << QString();
}

void TestSlideGrid::iconClicksReportTheRowsVideoId()
{
    QFETCH(QString, state);
    QFETCH(int, column);
    QFETCH(QString, expected);

    GridFixture grid(3);
    grid.view.moveRow(2, 0);   // positions and VideoIDs no longer line up
    grid.model.setText(1, nx_download_image, state);
    const QString id = grid.model.text(1, nx_video_ID);

    QSignalSpy convert(&grid.view, &SlideGridView::convertIconClicked);
    QSignalSpy stop(&grid.view, &SlideGridView::stopIconClicked);
    QSignalSpy play(&grid.view, &SlideGridView::playIconClicked);
    QSignalSpy remove(&grid.view, &SlideGridView::deleteIconClicked);
    const QHash<QString, QSignalSpy *> spies{
        {"convert", &convert}, {"stop", &stop}, {"play", &play}, {"delete", &remove}};

    QTest::mouseClick(grid.view.viewport(), Qt::LeftButton, {}, grid.centreOf(1, column));
    for (auto it = spies.cbegin(); it != spies.cend(); ++it) {
        QCOMPARE(it.value()->size(), it.key() == expected ? 1 : 0);
        if (it.key() == expected)
            QCOMPARE(it.value()->first().at(0).toString(), id);
    }
    // A click does not change the row: what happens is the owner's decision.
    QCOMPARE(grid.model.rowCount(), 3);
    QCOMPARE(grid.model.text(1, nx_download_image), state);
}

void TestSlideGrid::clickFollowsTheStateWordAtClickTime()
{
    GridFixture grid(1);
    QSignalSpy convert(&grid.view, &SlideGridView::convertIconClicked);
    QSignalSpy stop(&grid.view, &SlideGridView::stopIconClicked);
    const QPoint icon = grid.centreOf(0, nx_download_image);
    QTest::mousePress(grid.view.viewport(), Qt::LeftButton, {}, icon);
    grid.model.setText(0, nx_download_image, StateWord::StopConv);
    QTest::mouseRelease(grid.view.viewport(), Qt::LeftButton, {}, icon);
    QCOMPARE(convert.size(), 0);
    QCOMPARE(stop.size(), 1);
}

void TestSlideGrid::doubleClickOnThumbnailOnly_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("opens");

    QTest::newRow("thumbnail") << int(nx_poza_yt) << true;
    QTest::newRow("row number on the thumbnail") << int(nx_count) << true;
    QTest::newRow("name") << int(nx_nume_video) << false;
    QTest::newRow("status") << int(nx_file_size) << false;
    QTest::newRow("delete icon") << int(nx_delete_image) << false;
}

void TestSlideGrid::doubleClickOnThumbnailOnly()
{
    QFETCH(int, column);
    QFETCH(bool, opens);

    GridFixture grid(3);
    QSignalSpy opened(&grid.view, &SlideGridView::thumbnailDoubleClicked);
    QTest::mouseDClick(grid.view.viewport(), Qt::LeftButton, {}, grid.centreOf(2, column));
    QCOMPARE(opened.size(), opens ? 1 : 0);
    if (opens)
        QCOMPARE(opened.first().at(0).toString(), QStringLiteral("13"));
}

void TestSlideGrid::doubleClickOnActionIconIsOneClick()
{
    GridFixture grid(1);
    QSignalSpy convert(&grid.view, &SlideGridView::convertIconClicked);
    QWidget *viewport = grid.view.viewport();
    const QPoint icon = grid.centreOf(0, nx_download_image);
    // The sequence the window system delivers for a double click.
    QTest::mousePress(viewport, Qt::LeftButton, {}, icon);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, icon);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, icon);
    QCOMPARE(convert.size(), 1);
}

void TestSlideGrid::hints_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("hint");

    QTest::newRow("convert") << StateWord::Convert << int(nx_download_image) << false << "Convert file";
    QTest::newRow("stop") << StateWord::StopConv << int(nx_download_image) << false << "Stop file conversion";
    QTest::newRow("play") << StateWord::Play << int(nx_download_image) << true << "Play file!";
    QTest::newRow("probing: no action hint") << StateWord::Probing << int(nx_download_image) << true << "";
    QTest::newRow("unknown word") << "CONVERT" << int(nx_download_image) << false << "";
    QTest::newRow("delete while probing") << StateWord::Probing << int(nx_delete_image) << false << "Remove video from list";
    QTest::newRow("delete when done") << StateWord::Play << int(nx_delete_image) << true << "Remove video from list";
    QTest::newRow("thumbnail of selected slide") << StateWord::Convert << int(nx_poza_yt) << true << "Doubleclick to play the original file";
    QTest::newRow("thumbnail of other slide") << StateWord::Convert << int(nx_poza_yt) << false << "";
}

void TestSlideGrid::hints()
{
    QFETCH(QString, state);
    QFETCH(int, column);
    QFETCH(bool, selected);
    QFETCH(QString, hint);

    GridFixture grid(3);
    grid.model.setText(1, nx_download_image, state);
    grid.view.selectRow(selected ? 1 : 2);
    QCOMPARE(grid.view.hintFor(1, column), hint);
}

void TestSlideGrid::hintOfTextCellsOnlyWhenCut()
{
    GridFixture grid(2);
    const QString longName = QString(QStringLiteral("very long name ")).repeated(12) + QStringLiteral(".mp4");
    grid.model.setText(0, nx_nume_video, longName);
    grid.model.setText(1, nx_nume_video, QStringLiteral("short.mp4"));
    grid.model.setText(0, nx_file_size, QStringLiteral("Waiting to be converted..."));
    QCOMPARE(grid.view.hintFor(0, nx_nume_video), longName);
    QCOMPARE(grid.view.hintFor(1, nx_nume_video), QString());
    QCOMPARE(grid.view.hintFor(0, nx_file_size), QString());
    QCOMPARE(grid.view.hintFor(0, NxProgressColumn1), QString());

    SlideHintTexts translated;
    translated.remove = QStringLiteral("Entfernen");
    grid.view.setHintTexts(translated);
    QCOMPARE(grid.view.hintFor(1, nx_delete_image), QStringLiteral("Entfernen"));
}

void TestSlideGrid::failedStatusHintGivesTheReason()
{
    GridFixture grid(2);
    const QString reason = QStringLiteral("bitrate 448 is not allowed in mp2");
    grid.model.setText(0, nx_file_size, QStringLiteral("Conversion failed."));
    grid.model.setHint(0, nx_file_size, reason);
    QCOMPARE(grid.view.hintFor(0, nx_file_size), reason);
    QCOMPARE(grid.view.hintFor(1, nx_file_size), QString());
    // Queued again, the row no longer shows the reason of its earlier failure.
    grid.model.setText(0, nx_file_size, QStringLiteral("Waiting to be converted..."));
    QCOMPARE(grid.view.hintFor(0, nx_file_size), QString());
}

void TestSlideGrid::hintShownInHintWindow()
{
    GridFixture grid(2);
    grid.model.setText(1, nx_download_image, StateWord::StopConv);
    const QPoint at = grid.centreOf(1, nx_download_image);
    QHelpEvent help(QEvent::ToolTip, at, grid.view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid.view.viewport(), &help);
    QVERIFY(FlatHint::isVisible());
    QCOMPARE(FlatHint::text(), QStringLiteral("Stop file conversion"));

    const QPoint name = grid.centreOf(1, nx_nume_video);
    QHelpEvent none(QEvent::ToolTip, name, grid.view.viewport()->mapToGlobal(name));
    QApplication::sendEvent(grid.view.viewport(), &none);
    QVERIFY(!FlatHint::isVisible());
}

void TestSlideGrid::slidesSpanTheViewAtUniformHeight()
{
    GridFixture grid(0);
    for (int i = 0; i < 1000; ++i)
        grid.addRow(QString::number(i + 1), StateWord::Convert);
    QCOMPARE(grid.numbersTopDown().last(), QStringLiteral("1000"));
    for (int row : {0, 1, 500, 999}) {
        const QRect slide = grid.view.visualRect(grid.model.index(row, 0));
        QCOMPARE(slide.height(), SlideDelegate::SlideHeight);
        QCOMPARE(slide.width(), grid.view.viewport()->width());
    }
    // The delete icon keeps its distance to the right edge of a wider slide.
    const QRect remove = grid.view.cellRect(0, nx_delete_image);
    QCOMPARE(grid.view.viewport()->width() - remove.right(),
             SlideDelegate::DesignSlideWidth - SlideDelegate::cellRect(nx_delete_image, {0, 0, SlideDelegate::DesignSlideWidth, 60}).right());
}

void TestSlideGrid::boxesKeepTheirAnchors_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QRect>("atDesign");
    QTest::addColumn<QRect>("wider");   // 100 pixels wider slide

    QTest::newRow("thumbnail") << int(nx_poza_yt) << QRect(6, 5, 81, 51) << QRect(6, 5, 81, 51);
    QTest::newRow("number") << int(nx_count) << QRect(7, 42, 18, 11) << QRect(7, 42, 18, 11);
    QTest::newRow("name") << int(nx_nume_video) << QRect(91, 6, 419, 24) << QRect(91, 6, 519, 24);
    QTest::newRow("details") << int(nx_quality) << QRect(91, 34, 419, 23) << QRect(91, 34, 519, 23);
    QTest::newRow("progress") << int(NxProgressColumn1) << QRect(522, 11, 160, 18) << QRect(622, 11, 160, 18);
    QTest::newRow("status") << int(nx_file_size) << QRect(522, 33, 160, 16) << QRect(622, 33, 160, 16);
    QTest::newRow("action") << int(nx_download_image) << QRect(728, 16, 35, 32) << QRect(828, 16, 35, 32);
    QTest::newRow("delete") << int(nx_delete_image) << QRect(777, 16, 35, 32) << QRect(877, 16, 35, 32);
    QTest::newRow("hidden VideoID") << int(nx_video_ID) << QRect() << QRect();
}

void TestSlideGrid::boxesKeepTheirAnchors()
{
    QFETCH(int, column);
    QFETCH(QRect, atDesign);
    QFETCH(QRect, wider);

    const int w = SlideDelegate::DesignSlideWidth;
    QCOMPARE(SlideDelegate::cellRect(column, QRect(0, 0, w, 60)), atDesign);
    QCOMPARE(SlideDelegate::cellRect(column, QRect(0, 0, w + 100, 60)), wider);
    // Boxes are placed inside the slide, whichever row it is.
    if (atDesign.isValid())
        QCOMPARE(SlideDelegate::cellRect(column, QRect(0, 120, w, 60)), atDesign.translated(0, 120));
}

namespace {

QImage paintSlide(VideoGridModel &model, int row, QStyle::State state, QWidget *widget = nullptr)
{
    SlideDelegate delegate;
    QImage image(SlideDelegate::DesignSlideWidth, SlideDelegate::SlideHeight, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.state = state;
    option.widget = widget;
    delegate.paint(&painter, option, model.index(row, 0));
    painter.end();
    return image;
}

int countBlueish(const QImage &image, const QRect &box)
{
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.blue() > 150 && c.red() < 120;
        }
    return count;
}

} // namespace

void TestSlideGrid::progressBarHiddenAtZero_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("leftDrawn");
    QTest::addColumn<bool>("rightDrawn");

    QTest::newRow("0") << "0" << false << false;
    QTest::newRow("empty cell") << "" << false << false;
    QTest::newRow("negative") << "-4" << false << false;
    QTest::newRow("40") << "40" << true << false;
    QTest::newRow("100") << "100" << true << true;
    QTest::newRow("over 100 shows full") << "250" << true << true;
}

void TestSlideGrid::progressBarHiddenAtZero()
{
    QFETCH(QString, value);
    QFETCH(bool, leftDrawn);
    QFETCH(bool, rightDrawn);

    VideoGridModel model;
    model.appendRow();
    model.setText(0, NxProgressColumn1, value);
    const QImage image = paintSlide(model, 0, QStyle::State_Enabled);
    const QRect bar = SlideDelegate::cellRect(NxProgressColumn1, image.rect());
    const QRect left(bar.left() + 4, bar.top() + 3, 30, bar.height() - 6);
    const QRect right(bar.right() - 34, bar.top() + 3, 30, bar.height() - 6);
    QCOMPARE(countBlueish(image, left) > 50, leftDrawn);
    QCOMPARE(countBlueish(image, right) > 50, rightDrawn);
}

void TestSlideGrid::selectionColours_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<QColor>("background");

    QTest::newRow("plain") << false << true << QColor(Qt::white);
    QTest::newRow("selected, grid focused") << true << true << SlideDelegate::SelectedColour;
    QTest::newRow("selected, grid unfocused") << true << false << SlideDelegate::UnfocusedSelectedColour;
}

void TestSlideGrid::selectionColours()
{
    QFETCH(bool, selected);
    QFETCH(bool, focused);
    QFETCH(QColor, background);

    VideoGridModel model;
    model.appendRow();
    model.appendRow();
    QWidget focusHolder;
    focusHolder.setFocusPolicy(Qt::StrongFocus);
    QWidget *widget = focused ? nullptr : &focusHolder;   // no widget counts as focused
    QStyle::State state = QStyle::State_Enabled;
    if (selected)
        state |= QStyle::State_Selected;
    const QImage image = paintSlide(model, 1, state, widget);
    // A spot between the boxes, and the slide's frame line at its bottom.
    QCOMPARE(image.pixelColor(515, 30), background);
    QCOMPARE(image.pixelColor(300, SlideDelegate::SlideHeight - 1), SlideDelegate::FrameColour);
}

void TestSlideGrid::thumbnailBoxShowsOnlyAPicture_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("withPicture");
    QTest::addColumn<QColor>("centre");

    QTest::newRow("while probed") << StateWord::Probing << false << QColor(Qt::white);
    QTest::newRow("probed, no picture written") << StateWord::Convert << false << QColor(Qt::white);
    QTest::newRow("probed, with picture") << StateWord::Convert << true << QColor(0, 128, 0);
}

void TestSlideGrid::thumbnailBoxShowsOnlyAPicture()
{
    QFETCH(QString, state);
    QFETCH(bool, withPicture);
    QFETCH(QColor, centre);

    VideoGridModel model;
    model.appendRow();
    model.setText(0, nx_download_image, state);
    if (withPicture) {
        QImage picture(143, 90, QImage::Format_RGB32);
        picture.fill(QColor(0, 128, 0));
        model.setPicture(0, nx_poza_yt, picture);
    }
    const QImage image = paintSlide(model, 0, QStyle::State_Enabled);
    const QRect box = SlideDelegate::cellRect(nx_poza_yt, image.rect());
    QCOMPARE(image.pixelColor(box.center()), centre);
    if (!withPicture) {
        // Nothing at all in the box: no stand-in picture either.
        int drawn = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                drawn += image.pixelColor(x, y) != QColor(Qt::white);
        QCOMPARE(drawn, 0);
    }
}

namespace {
// Records the regions that a widget is asked to repaint.
class PaintRecorder : public QObject
{
public:
    QRegion painted;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};
} // namespace

void TestSlideGrid::otherColumnChangesRepaintTheSlide()
{
    GridFixture grid(3);
    PaintRecorder recorder;
    grid.view.viewport()->installEventFilter(&recorder);
    QCoreApplication::processEvents();
    recorder.painted = QRegion();
    // The view shows column 0 of each row; a change of any other cell must still
    // repaint that row's slide.
    grid.model.setNumber(1, NxProgressColumn1, 100);
    QTRY_VERIFY(recorder.painted.intersects(grid.view.cellRect(1, NxProgressColumn1)));
}

QTEST_MAIN(TestSlideGrid)
#include "tst_ui_slidegrid.moc"
