#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;
class HintWindow;

// The hint style of the main window: a white box with a dark blue border, a light
// blue arrow field on its left and black text, at most 150 pixels wide. Installed
// on the application, it shows the tool tips of every widget of its window this way;
// views with per-cell hints call showText() themselves, like QToolTip.
class FlatHint : public QObject
{
    Q_OBJECT

public:
    explicit FlatHint(QWidget *window);

    // Shows text near globalPos until the mouse leaves rect (in widget coordinates),
    // a key or button is pressed, or a few seconds pass. An empty text hides the hint.
    static void showText(const QPoint &globalPos, const QString &text, QWidget *widget,
                         const QRect &rect = {});
    static void hideText();
    static bool isVisible();
    static QString text();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
};
