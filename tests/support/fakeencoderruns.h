/*
 * Parses the NUL-separated records that the fake encoder appends into one struct per run, in file
 * order.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

// One run of tests/fakeencoder as it recorded itself in FAKE_ARGS_FILE.
struct FakeEncoderRun
{
    QString workingDirectory;
    int nice = 0;
    QString policy;
    QStringList arguments;
};

// Reads back every run recorded in the file; an unreadable or cut record ends the list.
inline QList<FakeEncoderRun> ReadFakeEncoderRuns(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    QList<FakeEncoderRun> runs;
    qsizetype pos = 0;
    // Fails without moving pos when no NUL is left, which the callers take as a cut record.
    const auto nextField = [&](QByteArray &field) {
        const qsizetype end = data.indexOf('\0', pos);
        if (end < 0)
            return false;
        field = data.mid(pos, end - pos);
        pos = end + 1;
        return true;
    };
    while (pos < data.size()) {
        QByteArray marker, cwd, nice, policy, count;
        if (!nextField(marker) || marker != "RUN" || !nextField(cwd) || !nextField(nice)
            || !nextField(policy) || !nextField(count))
            break;
        FakeEncoderRun run;
        run.workingDirectory = QString::fromLocal8Bit(cwd);
        run.nice = nice.toInt();
        run.policy = QString::fromLatin1(policy);
        const int argc = count.toInt();
        // The count, not the line feed, bounds the arguments, since one may be empty or hold a
        // line feed itself; for "-i a.mkv" it is 2.
        for (int i = 0; i < argc; ++i) {
            QByteArray argument;
            if (!nextField(argument))
                return runs;
            run.arguments << QString::fromLocal8Bit(argument);
        }
        // The line feed follows the last NUL; left in place, it would become part of the next
        // marker, which would no longer equal "RUN" and would end the list.
        if (pos < data.size() && data.at(pos) == '\n')
            ++pos;
        runs << run;
    }
    return runs;
}
