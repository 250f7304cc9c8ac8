#pragma once

#include <QDialog>

class Desktop;
class HotLinkLabel;
class Label3D;
class QLabel;
class QTabWidget;
class QToolButton;

// The About window: product, version, release date and three links. Its texts
// are fixed English texts; the language loader leaves them alone. Every
// address is opened through the desktop, so tests see what would open.
class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox(Desktop &desktop, QWidget *parent = nullptr);

    QTabWidget *PageControl1() const { return m_pages; }
    QLabel *Image3() const { return m_header; }
    Label3D *Label3D2() const { return m_title; }
    HotLinkLabel *JvHotLink3() const { return m_mail; }
    HotLinkLabel *JvLabel1() const { return m_forum; }
    HotLinkLabel *JvHotLink1() const { return m_site; }
    QToolButton *SpeedButton2() const { return m_close; }

    void Image3Click();
    void SpeedButton2Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void openLink(const QString &address);

    Desktop &m_desktop;
    QTabWidget *m_pages;
    QLabel *m_header;
    Label3D *m_title;
    HotLinkLabel *m_mail;
    HotLinkLabel *m_forum;
    HotLinkLabel *m_site;
    QToolButton *m_close;
};
