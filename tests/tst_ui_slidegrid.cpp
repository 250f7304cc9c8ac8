/*
 * Tests the list of video slides in its layers: EntryRows holds the entries and their states, its
 * VideoGridModel passes them on, SlideGridView turns mouse and hint events into signals, and
 * SlideDelegate places and paints the boxes of a slide. Tests of behaviour send events to a view
 * that is on screen, while tests of looks let the delegate paint onto an image and read its
 * pixels. Positions come from partRect in both cases, so they follow the layout. Tests share no
 * rows or views, and the one that switches the interface language puts English back.
 */
#include "engine/entryrows.h"
#include "tests/support/reachstate.h"
#include "i18n/language.h"
#include "shell/programfolder.h"
#include "ui/slides/slidedelegate.h"
#include "ui/slides/slidegridview.h"
#include "ui/widgets/flathint.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

using Part = SlideDelegate::Part;

// A grid shown at a fixed size, with rows whose VideoIDs differ from their positions,
// so that a mix-up of the two shows.
struct GridFixture
{
    // The order of the members matters: the model belongs to rows, so rows comes first, and the
    // view comes last so that it is destroyed while its model still exists.
    EntryRows rows;
    VideoGridModel &model = rows.model();
    SlideGridView view;

    // Rows start ready; probing ones can be given any state, since no mark leads back.
    explicit GridFixture(int count, int firstId = 11, RowState initial = RowState::Ready)
    {
        // VideoIDs are handed out in turn: those of an emptied list stay used.
        for (int i = 1; i < firstId; ++i)
            rows.addEntry(QStringLiteral("/nowhere/gone.mp4"));
        // With firstId 11, ten entries have used up the VideoIDs 1 to 10, so the first row added
        // below gets "11" at position 0.
        rows.clear();
        for (int i = 0; i < count; ++i)
            addRow(initial);
        view.setGridModel(&model);
        view.resize(900, 400);
        view.show();
        // Clicks and boxes are measured in the viewport, whose layout is settled once the window
        // is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }

    // The VideoID of the new row.
    QString addRow(RowState state, const QString &path = QStringLiteral("/nowhere/clip.mp4"))
    {
        const QString videoId = rows.addEntry(path).VideoID;
        // The row is looked up again by its VideoID, so the state reaches the new entry wherever
        // the list put it.
        setState(rows.rowOf(videoId), state);
        return videoId;
    }

    // The view draws and acts by the entry's state alone.
    void setState(int row, RowState state) { ReachState(rows, rows.videoIdAt(row), state); }

    QStringList idsTopDown() const
    {
        QStringList ids;
        for (int row = 0; row < rows.count(); ++row)
            ids << rows.videoIdAt(row);
        return ids;
    }

    // The numbers the slides show.
    QStringList numbersTopDown() const
    {
        QStringList numbers;
        // Asks the delegate for the text it draws, not the model for its data, so the numbers
        // compared are those the user reads.
        for (int row = 0; row < model.rowCount(); ++row)
            numbers << SlideDelegate::partText(model.index(row, 0), Part::Number);
        return numbers;
    }

    // In viewport coordinates, which is why the events in the tests go to the viewport and not to
    // the view.
    QPoint centreOf(int row, Part part) const { return view.partRect(row, part).center(); }
};

// sequence(1, 3) gives "1", "2", "3": texts, because slides show their numbers as text.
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
    void statusLineUsesTheFreeRoom_data();
    void statusLineUsesTheFreeRoom();
    void percentageReadsOnBothPartsOfTheBar_data();
    void percentageReadsOnBothPartsOfTheBar();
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
    // The VideoIDs are 11 to 13 but the numbers must read 1 to 3, so a slide that showed its
    // VideoID would be found out.
    GridFixture grid(3);
    QCOMPARE(grid.numbersTopDown(), sequence(1, 3));
    grid.addRow(RowState::Probing);
    QCOMPARE(grid.numbersTopDown(), sequence(1, 4));
}

void TestSlideGrid::moveKeepsVideoIdsAndRenumbers_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("ids");

    // The target is the row the slide ends up in, counted after it has been taken out of its old
    // place. Moving row 1 to 2 therefore puts "12" behind "13", not back in front of it.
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
    // Looking up a row by VideoID must follow the move as well, since icon clicks are reported by
    // VideoID.
    for (int row = 0; row < ids.size(); ++row)
        QCOMPARE(grid.model.GetRowbyVideoID(ids[row]), row);
    // The selection goes with the moved slide, here to its new row.
    QCOMPARE(grid.view.selectedRow(), to);
    QCOMPARE(moved.size(), 1);
    QCOMPARE(moved.first().at(0).toInt(), from);
    QCOMPARE(moved.first().at(1).toInt(), to);
}

void TestSlideGrid::draggingASlideMovesIt_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("gapY"); // y of the gap between slides, in slide heights
    QTest::addColumn<QStringList>("ids");

    QTest::newRow("third to top") << 2 << 0 << QStringList{"13", "11", "12", "14"};
    // Gap 2 is the one below the second slide. The first slide leaves its place, the others move
    // up, and it lands in row 1.
    QTest::newRow("first below second") << 0 << 2 << QStringList{"12", "11", "13", "14"};
    QTest::newRow("first to bottom") << 0 << 4 << QStringList{"12", "13", "14", "11"};
    // Gap 1 is the upper edge of the dragged slide itself, so dropping it there changes nothing.
    QTest::newRow("dropped where it was") << 1 << 1 << QStringList{"11", "12", "13", "14"};
}

void TestSlideGrid::draggingASlideMovesIt()
{
    QFETCH(int, from);
    QFETCH(int, gapY);
    QFETCH(QStringList, ids);

    GridFixture grid(4);
    QWidget *viewport = grid.view.viewport();
    const QPoint start = grid.centreOf(from, Part::Name);
    // Two pixels below the gap, so the drop falls in the top part of the next slide and the gap
    // above it is the nearest one.
    const QPoint end(start.x(), gapY * SlideDelegate::SlideHeight + 2);
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    // Move in steps, as a hand does; the button stays held.
    for (int step = 1; step <= 4; ++step) {
        // A move has no button of its own, hence Qt::NoButton, but it has to report the left one
        // as held to count as a drag. The four steps cover a quarter of the way each, and the last
        // one ends exactly at the drop point.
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
    // Row 1 is removed twice: first "12", then "13", which has moved up into its place. That
    // leaves 11, 14 and 15.
    grid.rows.remove(grid.rows.videoIdAt(1));
    grid.rows.remove(grid.rows.videoIdAt(1));
    QCOMPARE(grid.idsTopDown(), (QStringList{"11", "14", "15"}));
    // The signal carries the number of rows left, not the number removed.
    QCOMPARE(counted.last().at(0).toInt(), 3);
    // Waited for, because the numbers may be brought up to date later than the rows themselves.
    QTRY_COMPARE(grid.numbersTopDown(), sequence(1, 3));
    // Emptying from the top, one row at a time, and a move in between.
    grid.addRow(RowState::Ready);
    grid.addRow(RowState::Ready);
    // After the two additions the list is 11, 14, 15, 16, 17. Without its top row, and with the
    // last row moved to the top, it is 17, 14, 15, 16, and removing row 1 takes out "14".
    grid.rows.remove(grid.rows.videoIdAt(0));
    grid.view.moveRow(3, 0);
    grid.rows.remove(grid.rows.videoIdAt(1));
    QCOMPARE(grid.idsTopDown(), (QStringList{"17", "15", "16"}));
    QTRY_COMPARE(grid.numbersTopDown(), sequence(1, 3));
    grid.rows.clear();
    QCOMPARE(counted.last().at(0).toInt(), 0);
    // Numbers start again at 1 after the list was emptied, although VideoIDs go on from where they
    // were.
    grid.addRow(RowState::Probing);
    QCOMPARE(grid.numbersTopDown(), sequence(1, 1));
}

void TestSlideGrid::iconClicksReportTheRowsVideoId_data()
{
    QTest::addColumn<RowState>("state");
    // Parts travel through the tables as int and are cast back to Part in the tests.
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("expected"); // the signal that must fire, or empty

    // One icon serves three actions: convert for a row that can be queued, stop for one starting
    // or running, play for a finished one. A row still being probed offers none. Delete works in
    // all eight states.
    const QList<std::tuple<RowState, QByteArray, QString>> actions{
        {RowState::Ready, "ready", "convert"}, {RowState::Waiting, "waiting", "convert"}, {RowState::Failed, "failed", "convert"}, {RowState::Stopped, "stopped", "convert"}, {RowState::Starting, "starting", "stop"}, {RowState::Running, "running", "stop"}, {RowState::Done, "done", "play"}, {RowState::Probing, "probing", ""}};
    for (const auto &[state, tag, signal] : actions) {
        QTest::newRow(tag + " action") << state << int(Part::Action) << signal;
        QTest::newRow(tag + " delete") << state << int(Part::Remove) << QStringLiteral("delete");
    }
    // A single click on these boxes sends none of the four signals. The thumbnail has an action
    // only for a double click.
    QTest::newRow("name") << RowState::Ready << int(Part::Name) << QString();
    QTest::newRow("progress") << RowState::Running << int(Part::Progress) << QString();
    QTest::newRow("thumbnail") << RowState::Done << int(Part::Thumbnail) << QString();
}

void TestSlideGrid::iconClicksReportTheRowsVideoId()
{
    QFETCH(RowState, state);
    QFETCH(int, column);
    QFETCH(QString, expected);

    GridFixture grid(3, 11, RowState::Probing);
    // The VideoIDs now read 13, 11, 12 from the top, so the click on row 1 has to report "11". A
    // view that worked the VideoID out from the position would give "12".
    grid.view.moveRow(2, 0); // positions and VideoIDs no longer line up
    grid.setState(1, state);
    const QString id = grid.rows.videoIdAt(1);

    QSignalSpy convert(&grid.view, &SlideGridView::convertIconClicked);
    QSignalSpy stop(&grid.view, &SlideGridView::stopIconClicked);
    QSignalSpy play(&grid.view, &SlideGridView::playIconClicked);
    QSignalSpy remove(&grid.view, &SlideGridView::deleteIconClicked);
    const QHash<QString, QSignalSpy *> spies{
        {"convert", &convert}, {"stop", &stop}, {"play", &play}, {"delete", &remove}};

    QTest::mouseClick(grid.view.viewport(), Qt::LeftButton, {}, grid.centreOf(1, Part(column)));
    for (auto it = spies.cbegin(); it != spies.cend(); ++it) {
        // Checks the silent signals too: the expected one fires once and the others not at all. An
        // empty expectation matches no key, so then all four must stay at zero.
        QCOMPARE(it.value()->size(), it.key() == expected ? 1 : 0);
        if (it.key() == expected)
            QCOMPARE(it.value()->first().at(0).toString(), id);
    }
    // A click does not change the row: what happens is the owner's decision.
    QCOMPARE(grid.model.rowCount(), 3);
    QCOMPARE(grid.model.state(1), state);
}

void TestSlideGrid::clickFollowsTheStateWordAtClickTime()
{
    GridFixture grid(1);
    QSignalSpy convert(&grid.view, &SlideGridView::convertIconClicked);
    QSignalSpy stop(&grid.view, &SlideGridView::stopIconClicked);
    const QPoint icon = grid.centreOf(0, Part::Action);
    // Pressed while the icon means convert. The state changes before the release, and the click
    // has to mean what the icon shows at that moment: stop, not convert.
    QTest::mousePress(grid.view.viewport(), Qt::LeftButton, {}, icon);
    grid.setState(0, RowState::Running);
    QTest::mouseRelease(grid.view.viewport(), Qt::LeftButton, {}, icon);
    QCOMPARE(convert.size(), 0);
    QCOMPARE(stop.size(), 1);
}

void TestSlideGrid::doubleClickOnThumbnailOnly_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("opens");

    QTest::newRow("thumbnail") << int(Part::Thumbnail) << true;
    // The number's box lies inside the thumbnail's, so a double click on the number counts as one
    // on the picture.
    QTest::newRow("row number on the thumbnail") << int(Part::Number) << true;
    QTest::newRow("name") << int(Part::Name) << false;
    QTest::newRow("status") << int(Part::Status) << false;
    QTest::newRow("delete icon") << int(Part::Remove) << false;
}

void TestSlideGrid::doubleClickOnThumbnailOnly()
{
    QFETCH(int, column);
    QFETCH(bool, opens);

    GridFixture grid(3);
    QSignalSpy opened(&grid.view, &SlideGridView::thumbnailDoubleClicked);
    QTest::mouseDClick(grid.view.viewport(), Qt::LeftButton, {}, grid.centreOf(2, Part(column)));
    QCOMPARE(opened.size(), opens ? 1 : 0);
    // Row 2 holds "13", as the fixture's VideoIDs begin at 11.
    if (opens)
        QCOMPARE(opened.first().at(0).toString(), QStringLiteral("13"));
}

void TestSlideGrid::doubleClickOnActionIconIsOneClick()
{
    GridFixture grid(1);
    QSignalSpy convert(&grid.view, &SlideGridView::convertIconClicked);
    QWidget *viewport = grid.view.viewport();
    const QPoint icon = grid.centreOf(0, Part::Action);
    // The sequence the window system delivers for a double click.
    QTest::mousePress(viewport, Qt::LeftButton, {}, icon);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, icon);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, icon);
    // The press and release make one click. The double click that follows must not count as a
    // second one, or the same row would be ordered twice.
    QCOMPARE(convert.size(), 1);
}

void TestSlideGrid::hints_data()
{
    QTest::addColumn<RowState>("state");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("hint");

    // The hint of the action icon follows the state, as its click does, so a probing row has none.
    // The delete icon has its hint in any of these cases.
    QTest::newRow("convert") << RowState::Ready << int(Part::Action) << false << "Convert file";
    QTest::newRow("stop") << RowState::Running << int(Part::Action) << false << "Stop file conversion";
    QTest::newRow("play") << RowState::Done << int(Part::Action) << true << "Play file!";
    QTest::newRow("probing: no action hint") << RowState::Probing << int(Part::Action) << true << "";
    QTest::newRow("delete while probing") << RowState::Probing << int(Part::Remove) << false << "Remove video from list";
    QTest::newRow("delete when done") << RowState::Done << int(Part::Remove) << true << "Remove video from list";
    // The thumbnail explains its double click only on the selected slide. The next row differs in
    // nothing but the selection.
    QTest::newRow("thumbnail of selected slide") << RowState::Ready << int(Part::Thumbnail) << true << "Doubleclick to play the original file";
    QTest::newRow("thumbnail of other slide") << RowState::Ready << int(Part::Thumbnail) << false << "";
}

void TestSlideGrid::hints()
{
    QFETCH(RowState, state);
    QFETCH(int, column);
    QFETCH(bool, selected);
    QFETCH(QString, hint);

    GridFixture grid(3, 11, RowState::Probing);
    grid.setState(1, state);
    // For the unselected case another row is selected on purpose, so that row 1 is certain not to
    // be the current one.
    grid.view.selectRow(selected ? 1 : 2);
    QCOMPARE(grid.view.hintFor(1, Part(column)), hint);
}

void TestSlideGrid::hintOfTextCellsOnlyWhenCut()
{
    GridFixture grid(0);
    // Twelve times 15 characters and the ending make a name of 184 characters, far more than the
    // name box has room for.
    const QString longName = QString(QStringLiteral("very long name ")).repeated(12) + QStringLiteral(".mp4");
    grid.addRow(RowState::Waiting, QStringLiteral("/nowhere/") + longName);
    grid.addRow(RowState::Ready, QStringLiteral("/nowhere/short.mp4"));
    // The hint stands in for text the slide cuts off: the long name is given whole, while a name
    // that fits needs none.
    QCOMPARE(grid.view.hintFor(0, Part::Name), longName);
    QCOMPARE(grid.view.hintFor(1, Part::Name), QString());
    QCOMPARE(grid.view.hintFor(0, Part::Status), QString());
    QCOMPARE(grid.view.hintFor(0, Part::Progress), QString());

    // Only one text is replaced. It must reach a view that is already showing rows, as after a
    // change of language.
    SlideHintTexts translated;
    translated.remove = QStringLiteral("Entfernen");
    grid.view.setHintTexts(translated);
    QCOMPARE(grid.view.hintFor(1, Part::Remove), QStringLiteral("Entfernen"));
}

void TestSlideGrid::failedStatusHintGivesTheReason()
{
    GridFixture grid(2);
    const QString reason = QStringLiteral("bitrate 448 is not allowed in mp2");
    grid.rows.markEnded(grid.rows.videoIdAt(0), Ending::Failed, reason);
    // The reason appears whether or not the status text is cut, since the slide itself has no room
    // for it. The other row shows that it belongs to its own entry.
    QCOMPARE(grid.view.hintFor(0, Part::Status), reason);
    QCOMPARE(grid.view.hintFor(1, Part::Status), QString());
    // Queued again, the row no longer shows the reason of its earlier failure.
    grid.rows.markWaiting(grid.rows.videoIdAt(0));
    QCOMPARE(grid.view.hintFor(0, Part::Status), QString());
}

namespace {

// Lightness runs from 0 to 255. The limit keeps strong letter strokes and leaves out light
// backgrounds and the palest edges of smoothed letters.
bool isDark(const QColor &c)
{
    return c.lightness() < 110;
}

// Declared early for the tests ahead of its definition. The default for widget is given at the
// definition, so calls made before that have to pass all four arguments.
QImage paintSlide(VideoGridModel &model, int row, QStyle::State state, QWidget *widget);

} // namespace

void TestSlideGrid::statusLineUsesTheFreeRoom_data()
{
    // whole says whether the status text is expected to fit. If it does not, the slide cuts it and
    // the hint has to supply the rest.
    QTest::addColumn<QString>("details");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("whole");

    const QString details = QStringLiteral("Duur: 00:01:10 | Formaat: h264 1920x1080");
    QTest::newRow("Dutch ready to play") << details << "Bestand is klaar om af te spelen" << false << true;
    // Selected text is set in bold and so takes more room, which makes this the harder case for a
    // long status.
    QTest::newRow("German ready to play, selected in bold")
        << "Dauer: 00:01:10 | Format: h264 1920x1080"
        << "Datei ist bereit zum Abspielen" << true << true;
    QTest::newRow("French waiting, selected") << "Durée : 00:01:10"
                                              << "En attente de conversion..." << true << true;
    QTest::newRow("short status stays under the bar") << details << "File ready to play" << false << true;
    // The details run to 96 characters and the status to 139, so the two cannot share the width of
    // a slide.
    QTest::newRow("longer than the room: cut, hint whole")
        << QString(QStringLiteral("details ")).repeated(12) << QString(QStringLiteral("status ")).repeated(20).trimmed()
        << false << false;
}

void TestSlideGrid::statusLineUsesTheFreeRoom()
{
    QFETCH(QString, details);
    QFETCH(QString, status);
    QFETCH(bool, selected);
    QFETCH(bool, whole);

    // The status line of a done slide, in a language whose words are the row's.
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("Languages")));
    QFile language(folder.filePath(QStringLiteral("Languages/Test.lng")));
    QVERIFY(language.open(QIODevice::WriteOnly));
    // The English text is the key and the translation its value. Given the state's English words,
    // the row then shows the text from the table.
    language.write("[Messages]\nFile ready to play=" + status.toUtf8() + "\n");
    // Closed first, so that the text is on disk when the language is read.
    language.close();
    // The folder is set before the language, because "Test" is looked up in the Languages folder
    // below it.
    SetProgramFolder(folder.path());
    SetCurrentLanguage(QStringLiteral("Test"));
    // A guard, because a failing check returns from the middle of the test and would otherwise
    // leave the made-up language to the tests that compare English hints. It is declared after the
    // temporary folder, so it runs before that folder is deleted.
    const auto backToEnglish = qScopeGuard([] {
        SetCurrentLanguage(QStringLiteral("English"));
        SetProgramFolder({});
    });

    GridFixture grid(2);
    // The selected case uses row 1, whose slide does not start at the top of the viewport, so an
    // offset mistaken for zero would show.
    const int row = selected ? 1 : 0;
    if (selected)
        grid.view.selectRow(row);
    grid.rows.markProbed(grid.rows.videoIdAt(row), details, {});
    grid.setState(row, RowState::Done);

    const SlideDelegate &delegate = *grid.view.slideDelegate();
    const QRect slide = grid.view.visualRect(grid.model.index(row, 0));
    const QModelIndex index = grid.model.index(row, 0);
    QCOMPARE(delegate.statusFits(index, slide, selected), whole);
    // The hint gives the whole text only where the slide cuts it.
    QCOMPARE(grid.view.hintFor(row, Part::Status), whole ? QString() : status);

    // The line stays clear of the details text and of the icons.
    const QRect box = delegate.statusRect(index, slide, selected);
    const QFont font = delegate.partFont(Part::Details, selected);
    const QRect detailsBox = SlideDelegate::partRect(Part::Details, slide);
    // The details end with their text or with their box, whichever comes first: a text of 200
    // pixels in a box of 400 ends after 200, one of 600 is cut at 400.
    const int detailsEnd = detailsBox.left()
                           + std::min(detailsBox.width(), QFontMetrics(font).horizontalAdvance(details));
    QVERIFY(box.left() > detailsEnd);
    QVERIFY(box.right() < SlideDelegate::partRect(Part::Action, slide).left());

    // Drawn, the text spans its full width when whole.
    VideoGridModel &model = grid.model;
    QImage image(slide.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
        delegate.paint(&painter, option, model.index(row, 0));
    }
    // The image begins at 0,0 while the box was measured in the viewport, so the slide's own
    // offset is taken off.
    const QRect drawnBox = box.translated(-slide.topLeft());
    // Starting values beyond both edges let the first dark pixel set both limits. If nothing dark
    // is drawn, the width comes out negative and the check for a whole text fails.
    int left = image.width(), right = -1;
    for (int y = drawnBox.top(); y <= drawnBox.bottom(); ++y)
        for (int x = drawnBox.left(); x <= drawnBox.right(); ++x)
            if (isDark(image.pixelColor(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // The advance width includes the thin gaps at both ends of a text, which hold no ink, so the
    // drawn width may fall short by up to 6 pixels.
    const int textWidth = QFontMetrics(delegate.partFont(Part::Status, selected)).horizontalAdvance(status);
    if (whole)
        QVERIFY2(right - left + 1 >= textWidth - 6, qPrintable(QStringLiteral("drawn %1 of %2").arg(right - left + 1).arg(textWidth)));
    else
        QVERIFY(right - left + 1 <= box.width());
}

void TestSlideGrid::percentageReadsOnBothPartsOfTheBar_data()
{
    QTest::addColumn<int>("percent");
    // The digits stand in the middle of the bar, so most values lie around 50, where the edge of
    // the fill cuts through them. 12 and 90 leave them wholly on one side.
    for (int percent : {12, 40, 45, 48, 50, 52, 55, 90})
        QTest::newRow(qPrintable(QStringLiteral("%1 %").arg(percent))) << percent;
}

void TestSlideGrid::percentageReadsOnBothPartsOfTheBar()
{
    QFETCH(int, percent);
    EntryRows rows;
    rows.markRunning(rows.addEntry(QStringLiteral("/nowhere/clip.mp4")).VideoID, percent);
    const QImage image = paintSlide(rows.model(), 0, QStyle::State_Enabled, nullptr);

    const QRect bar = SlideDelegate::partRect(Part::Progress, image.rect());
    // The bar is 160 pixels wide and starts at 522, so at 40 % the fill is 64 pixels long and ends
    // at 586.
    const int fillEnd = bar.left() + bar.width() * percent / 100;
    // Half the height and one pixel more covers the round ends: 18 / 2 + 1 = 10. Columns within
    // that distance of an end may show the curve instead of the plain colour.
    const int radius = bar.height() / 2 + 1;
    // The bar's colours change only from top to bottom, so a column away from the
    // digits shows what lies under them: the fill near the left end, the empty track
    // near the right end. A digit must be lighter than the fill and darker than the track.
    const int fillColumn = bar.left() + radius;
    // The bar's last column is 681, so this is 671. At 90 % the fill ends at 666, which still
    // leaves the column on the empty track.
    const int trackColumn = bar.right() - radius;
    int lightOnFill = 0, darkOnTrack = 0;
    // Three rows at the top and bottom are left out, to keep clear of the bar's outline.
    for (int y = bar.top() + 3; y <= bar.bottom() - 3; ++y) {
        for (int x = fillColumn + 4; x < trackColumn - 4; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The strip around the end of the fill is judged by neither branch, because there the
            // curve mixes both colours. At 12 % the fill ends at 541 and less the radius at 531,
            // short of the sample column 532, so nothing is compared with the fill at all.
            if (x < fillEnd - radius && fillEnd - radius > fillColumn) {
                const QColor under = image.pixelColor(fillColumn, y);
                // The gradient's rounding differs by a shade from column to column.
                if (qAbs(pixel.lightness() - under.lightness()) <= 4)
                    continue;
                // Any pixel that differs from the fill has to be lighter, the smoothed edges of
                // the digits included.
                QVERIFY2(pixel.lightness() > under.lightness(),
                         qPrintable(QStringLiteral("digit no lighter than the fill at %1,%2: %3 over %4").arg(x).arg(y).arg(pixel.name(), under.name())));
                // Adds 1 for a pixel more than 60 lighter. Faint edge pixels pass the check above
                // but do not prove that a digit can be read.
                lightOnFill += pixel.lightness() > under.lightness() + 60;
            } else if (x > fillEnd + 2) {
                // The same row of the empty track serves as the measure here, and the comparison
                // is turned round: digits are dark on it.
                const QColor under = image.pixelColor(trackColumn, y);
                if (qAbs(pixel.lightness() - under.lightness()) <= 4)
                    continue;
                QVERIFY2(pixel.lightness() < under.lightness(),
                         qPrintable(QStringLiteral("digit no darker than the track at %1,%2").arg(x).arg(y)));
                darkOnTrack += pixel.lightness() < under.lightness() - 60;
            }
        }
    }
    // Where the digits cross the fill's edge, both parts show them.
    const int digitsWidth = QFontMetrics(SlideDelegate().partFont(Part::Status, true))
                                .horizontalAdvance(QStringLiteral("%1%").arg(percent));
    // The digits are centred, so they reach half their width to either side of the bar's middle,
    // column 601.
    const int digitsLeft = bar.center().x() - digitsWidth / 2;
    const int digitsRight = bar.center().x() + digitsWidth / 2;
    // Light pixels are demanded only if the digits reach onto the fill. At 12 % the fill ends far
    // to the left of them, and no light digit can be expected.
    if (digitsLeft < fillEnd - radius - 3)
        QVERIFY(lightOnFill > 0);
    // The counterpart for the track: at 90 % the digits lie wholly on the fill, so no dark ones
    // are asked for.
    if (digitsRight > fillEnd + 5)
        QVERIFY(darkOnTrack > 0);
}

void TestSlideGrid::hintShownInHintWindow()
{
    GridFixture grid(2);
    grid.setState(1, RowState::Running);
    const QPoint at = grid.centreOf(1, Part::Action);
    // A hint event carries its place twice, within the viewport and on the screen, so the global
    // point is worked out from the same spot.
    QHelpEvent help(QEvent::ToolTip, at, grid.view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid.view.viewport(), &help);
    QVERIFY(FlatHint::isVisible());
    QCOMPARE(FlatHint::text(), QStringLiteral("Stop file conversion"));

    const QPoint name = grid.centreOf(1, Part::Name);
    // The short name fits its box and has no hint. Moving there must also close the hint still
    // open from the icon.
    QHelpEvent none(QEvent::ToolTip, name, grid.view.viewport()->mapToGlobal(name));
    QApplication::sendEvent(grid.view.viewport(), &none);
    QVERIFY(!FlatHint::isVisible());
}

void TestSlideGrid::slidesSpanTheViewAtUniformHeight()
{
    GridFixture grid(0);
    for (int i = 0; i < 1000; ++i)
        grid.addRow(RowState::Ready);
    QCOMPARE(grid.numbersTopDown().last(), QStringLiteral("1000"));
    // Four rows stand for the thousand: the first two, one in the middle and the last. Those far
    // below the visible part must have the same size.
    for (int row : {0, 1, 500, 999}) {
        const QRect slide = grid.view.visualRect(grid.model.index(row, 0));
        QCOMPARE(slide.height(), SlideDelegate::SlideHeight);
        QCOMPARE(slide.width(), grid.view.viewport()->width());
    }
    // The delete icon keeps its distance to the right edge of a wider slide.
    const QRect remove = grid.view.partRect(0, Part::Remove);
    // Both sides measure from the icon to the right edge of a slide, once in the view and once at
    // the design width, so the icon has to be placed from the right.
    QCOMPARE(grid.view.viewport()->width() - remove.right(),
             SlideDelegate::DesignSlideWidth - SlideDelegate::partRect(Part::Remove, {0, 0, SlideDelegate::DesignSlideWidth, 60}).right());
}

void TestSlideGrid::boxesKeepTheirAnchors_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QRect>("atDesign");
    QTest::addColumn<QRect>("wider"); // 100 pixels wider slide

    // At 100 pixels more, three things can happen: the thumbnail and number stay, the name and
    // details grow from 419 to 519, and the bar, status and icons move right by 100 at the same
    // size.
    QTest::newRow("thumbnail") << int(Part::Thumbnail) << QRect(6, 5, 81, 51) << QRect(6, 5, 81, 51);
    QTest::newRow("number") << int(Part::Number) << QRect(7, 42, 18, 11) << QRect(7, 42, 18, 11);
    QTest::newRow("name") << int(Part::Name) << QRect(91, 6, 419, 24) << QRect(91, 6, 519, 24);
    QTest::newRow("details") << int(Part::Details) << QRect(91, 34, 419, 23) << QRect(91, 34, 519, 23);
    QTest::newRow("progress") << int(Part::Progress) << QRect(522, 11, 160, 18) << QRect(622, 11, 160, 18);
    QTest::newRow("status") << int(Part::Status) << QRect(522, 33, 160, 16) << QRect(622, 33, 160, 16);
    QTest::newRow("action") << int(Part::Action) << QRect(728, 16, 35, 32) << QRect(828, 16, 35, 32);
    QTest::newRow("delete") << int(Part::Remove) << QRect(777, 16, 35, 32) << QRect(877, 16, 35, 32);
    // No part means an empty box at either width. It is not a valid rectangle, so the check with
    // the shifted slide passes it by.
    QTest::newRow("none") << int(Part::None) << QRect() << QRect();
}

void TestSlideGrid::boxesKeepTheirAnchors()
{
    QFETCH(int, column);
    QFETCH(QRect, atDesign);
    QFETCH(QRect, wider);

    const int w = SlideDelegate::DesignSlideWidth;
    QCOMPARE(SlideDelegate::partRect(Part(column), QRect(0, 0, w, 60)), atDesign);
    QCOMPARE(SlideDelegate::partRect(Part(column), QRect(0, 0, w + 100, 60)), wider);
    // Boxes are placed inside the slide, whichever row it is.
    if (atDesign.isValid())
        QCOMPARE(SlideDelegate::partRect(Part(column), QRect(0, 120, w, 60)), atDesign.translated(0, 120));
}

namespace {

// Paints one slide without a view. widget becomes the option's widget, from which the delegate
// tells whether the grid has the focus; null is taken as focused.
QImage paintSlide(VideoGridModel &model, int row, QStyle::State state, QWidget *widget = nullptr)
{
    SlideDelegate delegate;
    QImage image(SlideDelegate::DesignSlideWidth, SlideDelegate::SlideHeight, QImage::Format_RGB32);
    // A colour the slide does not use, so that an area the delegate failed to paint cannot pass
    // for the white background.
    image.fill(Qt::magenta);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.state = state;
    option.widget = widget;
    delegate.paint(&painter, option, model.index(row, 0));
    // The painter must let go of the image before it is returned, since it would otherwise still
    // be active on it.
    painter.end();
    return image;
}

// Counts pixels with strong blue and little red, the colour of the fill. White has too much red to
// count. The loops include right() and bottom(), which belong to the rectangle.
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
    // An empty text becomes 0 through toInt, so this row must look like the one before it.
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

    EntryRows rows;
    rows.markRunning(rows.addEntry(QStringLiteral("/nowhere/clip.mp4")).VideoID, value.toInt());
    const QImage image = paintSlide(rows.model(), 0, QStyle::State_Enabled);
    const QRect bar = SlideDelegate::partRect(Part::Progress, image.rect());
    // Counted from the bar's left end, this box covers columns 4 to 33 and the next one 125 to
    // 154. At 40 % the fill is 64 pixels long, so it covers the first box and does not reach the
    // second.
    const QRect left(bar.left() + 4, bar.top() + 3, 30, bar.height() - 6);
    const QRect right(bar.right() - 34, bar.top() + 3, 30, bar.height() - 6);
    // A box holds 30 x 12 = 360 pixels. Asking for more than 50 keeps a few stray ones from
    // counting as a fill.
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
    // A selection in a grid without the focus has a colour of its own, so the user can tell where
    // key presses go.
    QTest::newRow("selected, grid unfocused") << true << false << SlideDelegate::UnfocusedSelectedColour;
}

void TestSlideGrid::selectionColours()
{
    QFETCH(bool, selected);
    QFETCH(bool, focused);
    QFETCH(QColor, background);

    EntryRows rows;
    rows.addEntry(QStringLiteral("/nowhere/a.mp4"));
    rows.addEntry(QStringLiteral("/nowhere/b.mp4"));
    VideoGridModel &model = rows.model();
    QWidget focusHolder;
    // Able to take the focus but never given it, so it stands for a grid that has lost it.
    focusHolder.setFocusPolicy(Qt::StrongFocus);
    QWidget *widget = focused ? nullptr : &focusHolder; // no widget counts as focused
    QStyle::State state = QStyle::State_Enabled;
    if (selected)
        state |= QStyle::State_Selected;
    const QImage image = paintSlide(model, 1, state, widget);
    // A spot between the boxes, and the slide's frame line at its bottom.
    QCOMPARE(image.pixelColor(515, 30), background);
    // The frame colour is the same in all three cases: the selection does not paint over the line.
    QCOMPARE(image.pixelColor(300, SlideDelegate::SlideHeight - 1), SlideDelegate::FrameColour);
}

void TestSlideGrid::thumbnailBoxShowsOnlyAPicture_data()
{
    QTest::addColumn<RowState>("state");
    QTest::addColumn<bool>("withPicture");
    QTest::addColumn<QColor>("centre");

    QTest::newRow("while probed") << RowState::Probing << false << QColor(Qt::white);
    QTest::newRow("probed, no picture written") << RowState::Ready << false << QColor(Qt::white);
    QTest::newRow("probed, with picture") << RowState::Ready << true << QColor(0, 128, 0);
}

void TestSlideGrid::thumbnailBoxShowsOnlyAPicture()
{
    QFETCH(RowState, state);
    QFETCH(bool, withPicture);
    QFETCH(QColor, centre);

    EntryRows rows;
    const QString videoId = rows.addEntry(QStringLiteral("/nowhere/clip.mp4")).VideoID;
    QImage picture;
    if (withPicture) {
        // Larger than the box of 81 x 51, as a thumbnail may be. In a single colour, so the centre
        // is green however the picture is fitted.
        picture = QImage(143, 90, QImage::Format_RGB32);
        picture.fill(QColor(0, 128, 0));
    }
    // Being marked as probed ends the probing state, so the first case leaves its entry untouched.
    if (state != RowState::Probing)
        rows.markProbed(videoId, {}, picture);
    const QImage image = paintSlide(rows.model(), 0, QStyle::State_Enabled);
    const QRect box = SlideDelegate::partRect(Part::Thumbnail, image.rect());
    QCOMPARE(image.pixelColor(box.center()), centre);
    if (!withPicture) {
        // Nothing in the box but the slide's number: no stand-in picture either.
        const QRect number = SlideDelegate::partRect(Part::Number, image.rect());
        // Counts pixels that are not white, leaving out the number's box, where the slide's number
        // is drawn over the same area.
        int drawn = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                drawn += !number.contains(x, y) && image.pixelColor(x, y) != QColor(Qt::white);
        QCOMPARE(drawn, 0);
    }
}

namespace {
// Records the regions that a widget is asked to repaint.
class PaintRecorder : public QObject
{
public:
    QRegion painted;
    // Notes the region of each paint event and adds it to those before, so several partial
    // repaints count together.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        // False lets the event go on to the viewport, which still paints itself.
        return false;
    }
};
} // namespace

void TestSlideGrid::otherColumnChangesRepaintTheSlide()
{
    GridFixture grid(3);
    PaintRecorder recorder;
    grid.view.viewport()->installEventFilter(&recorder);
    // Showing the grid may leave repaints waiting. They are handled now and then forgotten, so
    // that what is recorded later comes from the change below.
    QCoreApplication::processEvents();
    recorder.painted = QRegion();
    // The view shows column 0 of each row; a change of any other cell must still
    // repaint that row's slide.
    grid.rows.markRunning(grid.rows.videoIdAt(1), 100);
    // A repaint is only scheduled by the change and comes with a later turn of the event loop,
    // hence the waiting check. It must touch the progress box of row 1, the slide that changed.
    QTRY_VERIFY(recorder.painted.intersects(grid.view.partRect(1, Part::Progress)));
}

QTEST_MAIN(TestSlideGrid)
#include "tst_ui_slidegrid.moc"
