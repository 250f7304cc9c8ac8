#include "shell/log.h"

#include "shell/regularfile.h"
#include "shell/settingsfolder.h"

#include <QFile>
#include <QFileInfo>

bool LogEnabled = false;
bool LogFreshStart = true;

namespace {
LogClock currentClock = nullptr;

QString &logPathOverride()
{
    static QString path;
    return path;
}

QTime timeOfDay()
{
    return currentClock ? currentClock() : QTime::currentTime();
}

// A log file marked read-only is left alone, also by a process that could write it anyway.
bool markedReadOnly(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !(info.permissions() & QFileDevice::WriteOwner);
}
} // namespace

void SetLogFilePath(const QString &path)
{
    logPathOverride() = path;
}

QString LogFilePath()
{
    if (!logPathOverride().isEmpty())
        return logPathOverride();
    return SettingsFolder() + QStringLiteral("OrvantaConverter.log");
}

QString LogTimeStamp(const QTime &time)
{
    return QStringLiteral("%1:%2:%3.%4")
        .arg(time.hour())
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'))
        .arg(time.msec(), 3, 10, QLatin1Char('0'));
}

QString OneLine(QString message)
{
    // A file name or an encoder line may hold a line break; one call stays one line.
    for (QChar &c : message) {
        if (c.unicode() < 32)
            c = QLatin1Char('?');
    }
    return message;
}

void SetLogClock(LogClock clock)
{
    currentClock = clock;
}

void WriteLog(const QString &message)
{
    if (!LogEnabled)
        return;
    const QString stamp = LogTimeStamp(timeOfDay());
    const QString path = LogFilePath();
    if (markedReadOnly(path))
        return;
    // Opened and closed for every line, so another program can read the log at any
    // time and nothing is lost if this one stops abruptly.
    // Only into a regular file: a named pipe in its place would hold the program.
    QFile file(path);
    QString ignored;
    if (LogFreshStart) {
        LogFreshStart = false;
        if (!RegularFile::openForWriting(file, QIODevice::WriteOnly | QIODevice::Truncate, &ignored))
            return;
    } else if (!RegularFile::openForWriting(file, QIODevice::WriteOnly | QIODevice::Append, &ignored)) {
        return;
    }
    file.write((stamp + QStringLiteral(": ") + OneLine(message) + QStringLiteral("\r\n")).toLocal8Bit());
}
