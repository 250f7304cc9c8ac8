#pragma once

#include "shell/desktop.h"
#include "ui/windows/desktopopener.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>

class QAbstractButton;
class QMessageBox;
class QWidget;

// The desktop of the window build: real message boxes over the main window and
// the system's "open" for files, folders, web and mail addresses.
class WidgetDesktop : public Desktop
{
public:
    explicit WidgetDesktop(QWidget *owner = nullptr);
    void setOwner(QWidget *owner) { m_owner = owner; }

    void showMessage(const QString &text) override;
    void showNotice(const QString &text) override;
    void showNoticeWithAction(const QString &text, const QString &actionText, const std::function<void()> &action) override;
    bool noticeShown() const override;
    bool askYesNo(const QString &text) override;
    bool askYesNoDefaultNo(const QString &text) override;
    // Says so, with the path, when nothing could open it: at once where the
    // opener could not start, in a notice once the opener has found no program.
    bool open(const QString &fileFolderOrAddress) override;
    DesktopOpener &opener() { return m_opener; }

    // The message shown when a file, a folder or an address could not be opened.
    static QString CannotOpenMessage(const QString &fileFolderOrAddress);

    // A message's lone carriage returns are line breaks on this system.
    static QString displayText(const QString &text);

    // Where the converter is the system's program for a kind of file, opening one
    // (Play) starts another copy of it, which hands the file back. True when a
    // handed-over path is one this desktop opened a moment ago: then it is told
    // (OpenedByItselfMessage) instead of added to the list.
    bool openedJustNow(const QString &path);
    static QString OpenedByItselfMessage(const QString &path);
    // How long after the open a path handed back counts as that open's.
    static constexpr qint64 HandBackWindowMs = 30000;

private:
    QWidget *m_owner;
    DesktopOpener m_opener;
    QPointer<QMessageBox> m_notice;
    // The local files opened, with the time of the open.
    QHash<QString, QElapsedTimer> m_opened;
    // The notice's own button, while what it tells offers one.
    QPointer<QAbstractButton> m_noticeAction;
    std::function<void()> m_onNoticeAction;
};
