#pragma once

#include "shell/desktop.h"

#include <QPointer>

class QAbstractButton;
class QMessageBox;
class QWidget;

// The desktop of the window build: real message boxes over the main window and
// the system's "open" for files, folders, web and mail addresses.
class WidgetDesktop : public Desktop
{
public:
    explicit WidgetDesktop(QWidget *owner = nullptr)
        : m_owner(owner) { }
    void setOwner(QWidget *owner) { m_owner = owner; }

    void showMessage(const QString &text) override;
    void showNotice(const QString &text) override;
    void showNoticeWithAction(const QString &text, const QString &actionText, const std::function<void()> &action) override;
    bool noticeShown() const override;
    bool askYesNo(const QString &text) override;
    bool askYesNoDefaultNo(const QString &text) override;
    // Says so in a message, with the path, when nothing could open it.
    bool open(const QString &fileFolderOrAddress) override;

    // The message shown when a file, a folder or an address could not be opened.
    static QString CannotOpenMessage(const QString &fileFolderOrAddress);

    // A message's lone carriage returns are line breaks on this system.
    static QString displayText(const QString &text);

private:
    QWidget *m_owner;
    QPointer<QMessageBox> m_notice;
    // The notice's own button, while what it tells offers one.
    QPointer<QAbstractButton> m_noticeAction;
    std::function<void()> m_onNoticeAction;
};
