#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>
#include <csignal>

// True for a process that will never run again: one waiting to be reaped, or one
// with a kill pending. On a busy machine an encoder at idle priority can wait
// seconds before it is given the processor to die.
inline bool ProcessIsEnding(const QString &procDir)
{
    QFile status(procDir + QStringLiteral("/status"));
    if (!status.open(QIODevice::ReadOnly))
        return true;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("State:") && line.contains("(zombie)"))
            return true;
        if (line.startsWith("SigPnd:") || line.startsWith("ShdPnd:")) {
            const quint64 pending = line.mid(7).trimmed().toULongLong(nullptr, 16);
            if (pending & (quint64(1) << (SIGKILL - 1)))
                return true;
        }
    }
    return false;
}

// Live processes whose command line mentions text; a test's own temporary folder
// names only the encoders it started.
inline QStringList ProcessesMentioning(const QString &text)
{
    QStringList found;
    QDirIterator proc(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (proc.hasNext()) {
        const QString dir = proc.next();
        QFile cmdline(dir + QStringLiteral("/cmdline"));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QByteArray arguments = cmdline.readAll();
        if (arguments.contains(text.toLocal8Bit()) && !ProcessIsEnding(dir))
            found << dir;
    }
    return found;
}
