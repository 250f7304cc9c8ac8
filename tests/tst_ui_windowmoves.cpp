/*
 * Drives the window-drag filter and the screen-edge snapping and checks where a window ends up.
 * The drag tests send made-up mouse events straight to an area widget through a small fixture, so
 * no real pointer takes part, and then read the window's position and the filter's moving flag.
 * The snapping tests first check the position arithmetic on plain rectangles, then let a real
 * window come to rest near the corner of its screen's work area. A shown window must be exposed
 * before its position is used.
 */
#include "ui/windows/screenedgesnap.h"
#include "ui/windows/windowdragfilter.h"

#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A window with one drag area filling it.
struct DragFixture
{
    QWidget window;
    QWidget *area = new QWidget(&window);
    // Declared after the window, so it is destroyed first, while the area it was given still
    // exists.
    WindowDragFilter filter;

    DragFixture()
    {
        window.resize(300, 200);
        area->setGeometry(0, 0, 300, 200);
        filter.addArea(area);
        window.move(200, 150);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // The button is the one that changed, so moves pass NoButton; held is the state after the
    // event, so a press includes its button and a release does not. The event is delivered before
    // this returns, so a caller can check the result on its next line.
    void send(QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent event(type, area->mapFromGlobal(global), global, button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(area, &event);
    }
};

} // namespace

// Moving the main window: by a drag area with any button, and snapping to the
// edges of the screen's work area.
class TestWindowMoves : public QObject
{
    Q_OBJECT

private slots:
    void otherButtonsMoveUntilTheirRelease_data();
    void otherButtonsMoveUntilTheirRelease();
    void leftButtonLeavesTheMoveToTheWindowSystem();
    void snappedPosition_data();
    void snappedPosition();
    void windowSnapsOnceItStops_data();
    void windowSnapsOnceItStops();
};

void TestWindowMoves::otherButtonsMoveUntilTheirRelease_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("releaseArrives");

    QTest::newRow("right, released") << int(Qt::RightButton) << true;
    QTest::newRow("middle, released") << int(Qt::MiddleButton) << true;
    // The release went elsewhere: the next move without the button ends it.
    QTest::newRow("right, release lost") << int(Qt::RightButton) << false;
}

void TestWindowMoves::otherButtonsMoveUntilTheirRelease()
{
    QFETCH(int, button);
    QFETCH(bool, releaseArrives);
    const auto pressed = Qt::MouseButton(button);
    DragFixture f;
    QSignalSpy started(&f.filter, &WindowDragFilter::moveStarted);
    const QPoint start = f.window.pos();
    // Fixed once in global coordinates. All later targets are measured from it, so the window must
    // follow the total distance: after (30, 20), the move to (-15, 45) gives start + (-15, 45),
    // not the sum of both.
    const QPoint grab = f.area->mapToGlobal(QPoint(40, 30));

    f.send(QEvent::MouseButtonPress, grab, pressed, pressed);
    QCOMPARE(started.size(), 1);
    QVERIFY(f.filter.isMoving());
    f.send(QEvent::MouseMove, grab + QPoint(30, 20), Qt::NoButton, pressed);
    QCOMPARE(f.window.pos(), start + QPoint(30, 20));
    f.send(QEvent::MouseMove, grab + QPoint(-15, 45), Qt::NoButton, pressed);
    QCOMPARE(f.window.pos(), start + QPoint(-15, 45));

    if (releaseArrives)
        f.send(QEvent::MouseButtonRelease, grab + QPoint(-15, 45), pressed, Qt::NoButton);
    else
        f.send(QEvent::MouseMove, grab + QPoint(-10, 45), Qt::NoButton, Qt::NoButton);
    QVERIFY(!f.filter.isMoving());
    // Read only after the drag has ended, so the test does not settle whether the buttonless move
    // that ends a drag still shifts the window.
    const QPoint ended = f.window.pos();
    f.send(QEvent::MouseMove, grab + QPoint(100, 100), Qt::NoButton, Qt::NoButton);
    QCOMPARE(f.window.pos(), ended);
    QCOMPARE(started.size(), 1);
}

void TestWindowMoves::leftButtonLeavesTheMoveToTheWindowSystem()
{
    DragFixture f;
    QSignalSpy started(&f.filter, &WindowDragFilter::moveStarted);
    const QPoint start = f.window.pos();
    const QPoint grab = f.area->mapToGlobal(QPoint(40, 30));
    f.send(QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(started.size(), 1);
    // A left press is announced by moveStarted as well, but the filter does not count itself as
    // moving, and the move event that follows must leave the window where it is.
    QVERIFY(!f.filter.isMoving());
    f.send(QEvent::MouseMove, grab + QPoint(30, 20), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(f.window.pos(), start);
}

void TestWindowMoves::snappedPosition_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QPoint>("expected");

    const QRect screen(0, 0, 1280, 1024);
    QTest::newRow("far from every edge") << QRect(200, 150, 888, 600) << screen << QPoint(200, 150);
    QTest::newRow("close to the left") << QRect(7, 150, 888, 600) << screen << QPoint(0, 150);
    // The limit is inclusive: a gap of 10 snaps, a gap of 11 in the next row does not.
    QTest::newRow("10 px off the left") << QRect(10, 150, 888, 600) << screen << QPoint(0, 150);
    QTest::newRow("11 px off the left") << QRect(11, 150, 888, 600) << screen << QPoint(11, 150);
    QTest::newRow("a little past the left") << QRect(-6, 150, 888, 600) << screen << QPoint(0, 150);
    // The frame starts at 383 and ends 9 px short of 1280. Flush right means x = 1280 - 888 = 392.
    QTest::newRow("close to the right") << QRect(1280 - 888 - 9, 150, 888, 600) << screen << QPoint(392, 150);
    QTest::newRow("a little past the right") << QRect(1280 - 888 + 4, 150, 888, 600) << screen << QPoint(392, 150);
    QTest::newRow("close to the top") << QRect(200, 3, 888, 600) << screen << QPoint(200, 0);
    QTest::newRow("close to the bottom") << QRect(200, 1024 - 600 - 8, 888, 600) << screen << QPoint(200, 424);
    // Both axes snap on their own: x goes from 387 to 392 and y from 429 back to 424.
    QTest::newRow("into a corner") << QRect(1280 - 888 - 5, 1024 - 600 + 5, 888, 600) << screen
                                   << QPoint(392, 424);
    // A second screen to the right, with a panel along its top.
    QTest::newRow("work area of another screen") << QRect(1286, 30, 888, 600)
                                                 << QRect(1280, 24, 1920, 1056) << QPoint(1280, 24);
    // Nearly as wide as the area: both sides are close, the left one wins.
    QTest::newRow("left before right") << QRect(4, 150, 1270, 600) << screen << QPoint(0, 150);
}

void TestWindowMoves::snappedPosition()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, area);
    QFETCH(QPoint, expected);
    QCOMPARE(ScreenEdgeSnap::snapped(frame, area), expected);
}

void TestWindowMoves::windowSnapsOnceItStops_data()
{
    QTest::addColumn<QPoint>("offset");   // from the work area's corner
    QTest::addColumn<QPoint>("expected"); // the same, after snapping

    QTest::newRow("near the left and top") << QPoint(6, 8) << QPoint(0, 0);
    QTest::newRow("away from the edges") << QPoint(60, 80) << QPoint(60, 80);
}

void TestWindowMoves::windowSnapsOnceItStops()
{
    QFETCH(QPoint, offset);
    QFETCH(QPoint, expected);
    QWidget window;
    new ScreenEdgeSnap(&window);
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Taken from the available geometry, so a panel at the top or left shifts the start and the
    // expected position alike.
    const QPoint corner = window.screen()->availableGeometry().topLeft();

    window.move(corner + offset);
    // The snap comes some time after the move, hence a check that is repeated until it holds.
    QTRY_COMPARE(window.pos(), corner + expected);
    // Gives a late snap time to happen. For the row away from the edges this is the real check,
    // since its position is already right straight after the move.
    QTest::qWait(2 * ScreenEdgeSnap::SettleMs);
    QCOMPARE(window.pos(), corner + expected);
}

QTEST_MAIN(TestWindowMoves)
#include "tst_ui_windowmoves.moc"
