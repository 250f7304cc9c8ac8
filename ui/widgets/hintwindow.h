#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

// The window that FlatHint shows; one is shared by the whole program.
class HintWindow : public QWidget
{
    Q_OBJECT

public:
    static HintWindow *instance();

    void showHint(const QPoint &globalPos, const QString &text, QWidget *widget, const QRect &rect);
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    HintWindow();
    QRect textRect() const;

    QString m_text;
    QPointer<QWidget> m_widget;
    QRect m_rect;
    QTimer m_hideTimer;
};
