/*
 * Names the running system for the log and tells whether it is Windows Vista or later. The naming
 * and the version test work on a WindowsVersion passed in, so they do not depend on the system
 * they run on. On Windows, WinVer and IsVistaOrLater feed them with what Qt reports; elsewhere one
 * asks QSysInfo and the other gives a fixed answer.
 */
#include "shell/winver.h"

#include "shell/log.h"
#include "shell/texthelpers.h"

#include <QOperatingSystemVersion>
#include <QSysInfo>

QString WindowsVersionText(const WindowsVersion &version)
{
    QString text = QStringLiteral("?");
    // Cuts the text at the first NUL. Without one, indexOf gives -1, and left(-1) returns the
    // whole text.
    const QString servicePack = version.servicePack.left(version.servicePack.indexOf(QChar(0)));
    if (!version.ntFamily) {
        if (version.major == 4 && version.minor == 0)
            text = Trim(servicePack) == QLatin1String("B") ? QStringLiteral("95 OSR 2") : QStringLiteral("95");
        else if (version.major == 4 && version.minor == 10)
            text = Trim(servicePack) == QLatin1String("A") ? QStringLiteral("98 SE") : QStringLiteral("98");
        else if (version.major == 4 && version.minor == 90)
            text = QStringLiteral("ME");
        // This family gets no build number, and a version not listed above stays "?".
        return text;
    }
    const auto is = [&](int major, int minor) { return version.major == major && version.minor == minor; };
    if (version.major == 3)
        text = QStringLiteral("NT 3 ") + servicePack;
    else if (version.major == 4)
        text = QStringLiteral("NT 4 ") + servicePack;
    else if (is(5, 1))
        text = QStringLiteral("XP ") + servicePack;
    else if (version.major == 5)
        text = QStringLiteral("2000 ") + servicePack;
    else if (is(6, 0))
        text = QStringLiteral("Vista ") + servicePack;
    else if (is(6, 1))
        text = QStringLiteral("7 ") + servicePack;
    else if (is(6, 2))
        text = QStringLiteral("8 ") + servicePack;
    else if (is(6, 3))
        text = QStringLiteral("8.1 ") + servicePack;
    else if (is(6, 4) || is(10, 0))
        text = QStringLiteral("10 ") + servicePack;
    // An NT version that matches no case still shows its build, as in "? Build(9999)". With an
    // empty service pack, the blank after the name stays and two blanks stand before "Build".
    return text + QStringLiteral(" Build(%1)").arg(version.build);
}

bool IsVistaOrLaterVersion(const WindowsVersion &version)
{
    if (!version.ntFamily)
        return false;
    // A list of known versions, not a lower bound: 7.0 or 10.1 would give false.
    return (version.major == 6 && version.minor >= 0 && version.minor <= 4)
           || (version.major == 10 && version.minor == 0);
}

#ifdef Q_OS_WIN
namespace {
WindowsVersion runningWindows()
{
    // Qt reports the true version whatever the manifest declares; it has no service-pack text.
    const QOperatingSystemVersion current = QOperatingSystemVersion::current();
    WindowsVersion version;
    version.major = current.majorVersion();
    version.minor = current.minorVersion();
    version.build = current.microVersion();
    return version;
}
} // namespace

QString WinVer()
{
    const WindowsVersion version = runningWindows();
    // Qt gives a version it cannot determine a negative major number.
    if (version.major <= 0) {
        WriteLog(QStringLiteral("Err - WinVer failed."));
        return QStringLiteral("?");
    }
    return WindowsVersionText(version);
}

bool IsVistaOrLater()
{
    return IsVistaOrLaterVersion(runningWindows());
}
#else
QString WinVer()
{
    const QString name = QSysInfo::prettyProductName();
    if (name.isEmpty()) {
        WriteLog(QStringLiteral("Err - WinVer failed."));
        return QStringLiteral("?");
    }
    // Both values go into one arg() call, so a "%2" inside the name would not be taken for a place
    // to fill.
    return QStringLiteral("%1, kernel %2").arg(name, QSysInfo::kernelVersion());
}

bool IsVistaOrLater()
{
    return true;
}
#endif
