#include "engine/partialoutputname.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
const QString Marker = QStringLiteral(".orvanta-");

QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(4096) : QByteArray();
}

// The first twelve hex digits of this boot's id; empty where the system has none.
QString bootTag()
{
    static const QString tag = [] {
        QString id = QString::fromLatin1(readSmallFile(QStringLiteral("/proc/sys/kernel/random/boot_id")).trimmed());
        id.remove(QLatin1Char('-'));
        return id.left(12);
    }();
    return tag;
}

// When the process started, in clock ticks since boot; empty when it does not run.
QString startTimeOf(qint64 pid)
{
    // "1234 (name) S 1 ..." : the name may hold spaces and parentheses, so the
    // fields are counted from the last ')'; the start time is field 22.
    const QByteArray stat = readSmallFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return {};
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    return fields.size() > 19 ? QString::fromLatin1(fields.at(19)) : QString();
}

const QRegularExpression &partialPattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\.(.+)\.orvanta-([0-9a-f]{12})-([0-9]+)-([0-9]+)(\.[^.]*)?$)"));
    return pattern;
}
}

namespace PartialOutputName {

QString of(const QString &finalPath)
{
    const QFileInfo info(finalPath);
    const QString suffix = info.suffix();
    // This process's mark, the same for its whole life: read once.
    static const QString tag = [] {
        const qint64 pid = QCoreApplication::applicationPid();
        return bootTag().isEmpty()
                   ? QStringLiteral("orvanta-%1").arg(pid)
                   : QStringLiteral("orvanta-%1-%2-%3").arg(bootTag(), QString::number(pid), startTimeOf(pid));
    }();
    const QString name = QLatin1Char('.') + info.fileName() + QLatin1Char('.') + tag
                         + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    return info.dir().filePath(name);
}

std::optional<QString> finalNameOf(const QString &name)
{
    const QRegularExpressionMatch match = partialPattern().match(name);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

bool writerIsGone(const QString &name)
{
    const QRegularExpressionMatch match = partialPattern().match(name);
    if (!match.hasMatch() || bootTag().isEmpty())
        return false;
    if (match.captured(2) != bootTag())
        return true; // written before the system last started
    const QString started = startTimeOf(match.captured(3).toLongLong());
    return started != match.captured(4);
}

} // namespace PartialOutputName
