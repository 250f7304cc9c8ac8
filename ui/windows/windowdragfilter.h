#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSet>

class QMouseEvent;
class QWidget;

// Lets the user move the window by pressing any mouse button on a background
// area, as if the title bar had been grabbed. For the left button the window
// system does the move itself (startSystemMove), which works under X11 and
// Wayland alike. The window systems end such a move only when the left button
// is released, so a move with another button is done here: the window follows
// the mouse until that button is released. Presses on controls that sit on such
// an area (buttons, labels, edits) act normally.
class WindowDragFilter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void addArea(QWidget *area);
    bool isArea(const QWidget *widget) const { return m_areas.contains(widget); }
    // True while a move with a button other than the left one goes on.
    bool isMoving() const { return !m_movingArea.isNull(); }

signals:
    // Emitted just before the window starts to follow the mouse.
    void moveStarted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool startMove(QWidget *area, const QMouseEvent &press);
    void endMove();

    QSet<const QWidget *> m_areas;
    QPointer<QWidget> m_movingArea;
    Qt::MouseButton m_movingButton = Qt::NoButton;
    QPoint m_grabOffset; // from the window's corner to the mouse, in global pixels
    bool m_areaTracked = false;
};
