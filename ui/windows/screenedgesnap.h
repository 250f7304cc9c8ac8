#pragma once

#include <QObject>
#include <QTimer>

class QPoint;
class QRect;
class QWidget;

// Snaps a window to the edges of the screen's work area when it is moved close
// to them: a frame edge that comes within SnapDistance pixels of a work-area edge
// is put on that edge. Whoever moved the window (the window manager's title bar,
// a drag area, code), the window lands on the edge once the moves pause.
class ScreenEdgeSnap : public QObject
{
    Q_OBJECT

public:
    static constexpr int SnapDistance = 10;
    // Moves come in bursts while the mouse drags; this long without one ends a burst.
    static constexpr int SettleMs = 120;

    explicit ScreenEdgeSnap(QWidget *window);

    // Where a frame snaps to inside a work area. The left edge wins over the right
    // and the top over the bottom when both are close.
    static QPoint snapped(const QRect &frame, const QRect &area, int distance = SnapDistance);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void snap();

    QWidget *m_window;
    QTimer m_settle;
};
