#pragma once

#include <QToolButton>

// A flat button of the title strip: white text, underlined while the mouse is
// over it, hand cursor.
class LinkButton : public QToolButton
{
    Q_OBJECT

public:
    explicit LinkButton(const QString &text, QWidget *parent = nullptr);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setUnderline(bool on);
    void leaveIfTheMouseIsGone();
};
