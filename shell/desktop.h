#pragma once

#include <QString>
#include <functional>

// What the logic needs from the desktop: message boxes and the system's "open".
// The window build shows real boxes, tests record the calls, and the
// command-line tool prints plain text.
class Desktop
{
public:
    virtual ~Desktop() = default;

    virtual void showMessage(const QString &text) = 0;
    // Shows text without waiting for the user: what arrives while a notice is
    // still open takes its place there, so notices never pile up or nest.
    virtual void showNotice(const QString &text) { showMessage(text); }
    // The same with a button of actionText that runs action (and closes the notice);
    // without a button where the desktop has none.
    virtual void showNoticeWithAction(const QString &text, const QString &actionText, const std::function<void()> &action)
    {
        (void)actionText;
        (void)action;
        showNotice(text);
    }
    // True while a notice is open.
    virtual bool noticeShown() const { return false; }
    virtual bool askYesNo(const QString &text) = 0;
    // A question whose safe answer is No (stop running work?): Enter and Escape
    // both keep things as they are.
    virtual bool askYesNoDefaultNo(const QString &text) { return askYesNo(text); }
    // Opens a file, a folder, a web address or a mailto: address with the user's
    // program; false when nothing could open it (the window build has said so then).
    virtual bool open(const QString &fileFolderOrAddress) = 0;
};
