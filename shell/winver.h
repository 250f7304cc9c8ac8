#pragma once

#include <QString>

// What the start-up log says about the running system.

// A Windows version as the system reports it.
struct WindowsVersion
{
    bool ntFamily = true; // false for the 95/98/ME family
    int major = 0;
    int minor = 0;
    int build = 0;
    QString servicePack; // e.g. "Service Pack 1"; may be empty
};

// "7 Service Pack 1 Build(7601)", "10  Build(19045)", "98 SE", "?" for an unknown 9x version.
QString WindowsVersionText(const WindowsVersion &version);
bool IsVistaOrLaterVersion(const WindowsVersion &version);

// The running system for the start-up log line. On Windows the text above; elsewhere
// the distribution's name and the kernel version, e.g.
// "Debian GNU/Linux 12 (bookworm), kernel 6.1.0-18-amd64".
// Logs "Err - WinVer failed." and returns what it has (at least "?") when the system
// cannot be asked.
QString WinVer();

// Windows Vista or later. Elsewhere always true: the system has a task bar to
// minimise to, so the window is never hidden where nothing could bring it back.
bool IsVistaOrLater();
