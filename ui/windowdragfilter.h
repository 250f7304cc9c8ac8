#pragma once

#include <QObject>
#include <QSet>

class QWidget;

// Lets the user move the window by pressing any mouse button on a background
// area, as if the title bar had been grabbed. The window system does the move
// itself (startSystemMove), which works under X11 and Wayland alike. Presses on
// controls that sit on such an area (buttons, labels, edits) act normally.
class WindowDragFilter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void addArea(QWidget *area);
    bool isArea(const QWidget *widget) const { return m_areas.contains(widget); }

signals:
    // Emitted just before the window system is asked to move the window.
    void moveStarted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QSet<const QWidget *> m_areas;
};
