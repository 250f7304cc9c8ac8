#pragma once

#include "shell/desktop.h"

#include <QPointer>

class QMessageBox;
class QWidget;

// The desktop of the window build: real message boxes over the main window and
// the system's "open" for files, folders, web and mail addresses.
class WidgetDesktop : public Desktop
{
public:
    explicit WidgetDesktop(QWidget *owner = nullptr) : m_owner(owner) {}
    void setOwner(QWidget *owner) { m_owner = owner; }

    void showMessage(const QString &text) override;
    void showNotice(const QString &text) override;
    bool noticeShown() const override;
    bool askYesNo(const QString &text) override;
    bool open(const QString &fileFolderOrAddress) override;

    // A message's lone carriage returns are line breaks on this system.
    static QString displayText(const QString &text);

private:
    QWidget *m_owner;
    QPointer<QMessageBox> m_notice;
};
