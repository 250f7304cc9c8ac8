#pragma once

#include <QLabel>

// A text link: black, turning blue and underlined under the mouse, with a hand
// cursor. A left click announces the label's address; the owner opens it.
class HotLinkLabel : public QLabel
{
    Q_OBJECT

public:
    HotLinkLabel(const QString &text, const QString &address, QWidget *parent = nullptr);

    QString address() const { return m_address; }
    bool isHovered() const { return m_hovered; }

signals:
    void clicked(const QString &address);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setHovered(bool hovered);

    QString m_address;
    bool m_hovered = false;
};
