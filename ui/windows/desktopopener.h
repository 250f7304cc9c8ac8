#pragma once

#include <QObject>
#include <QString>

// Hands files, folders and addresses to the desktop's own opener (xdg-open) and
// tells when it found nothing to open them with. Qt's QDesktopServices starts the
// same opener but only reports whether it started, so a file that no program
// takes would be met with silence.
class DesktopOpener : public QObject
{
    Q_OBJECT

public:
    explicit DesktopOpener(QObject *parent = nullptr);
    // Openers still running are left to the programs they started: only the
    // opener itself ends, never the player or browser it is waiting for.
    ~DesktopOpener() override;

    // The desktop's opener program; empty where there is none to watch (Windows,
    // macOS, a Linux without xdg-utils).
    static QString SystemOpener();

    // Starts the opener for target, a local path or an address, given as one
    // argument (never through a shell). False when it could not be started.
    bool open(const QString &target);

    // An opener that runs longer has found a program (on some desktops it waits
    // for that program to end); its end tells nothing about the open any more.
    void setSettleMs(int milliseconds) { m_settleMs = milliseconds; }

signals:
    // The opener ended, soon, without having opened target.
    void openFailed(const QString &target);

private:
    QString m_program;
    int m_settleMs = 5000;
};
