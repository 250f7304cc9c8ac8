#include "cli/reportlines.h"

#include "shell/systemfilename.h"

#include <QFileInfo>
#include <algorithm>

namespace {
QString nameOf(const BatchFile &file)
{
    return PrintableText(SystemFileName::forDisplay(QFileInfo(file.sourcePath).fileName()));
}

int countOf(const std::vector<BatchFile> &files, BatchFile::Outcome outcome)
{
    return int(std::count_if(files.cbegin(), files.cend(),
                             [outcome](const BatchFile &file) { return file.outcome == outcome; }));
}

QString outcomeWord(BatchFile::Outcome outcome)
{
    switch (outcome) {
    case BatchFile::Outcome::Done: return QStringLiteral("done");
    case BatchFile::Outcome::Failed: return QStringLiteral("failed");
    case BatchFile::Outcome::Stopped: return QStringLiteral("stopped");
    case BatchFile::Outcome::NotStarted: return QStringLiteral("not started");
    case BatchFile::Outcome::Skipped: return QStringLiteral("skipped");
    case BatchFile::Outcome::Idle:
    case BatchFile::Outcome::Queued:
    case BatchFile::Outcome::Running: break;
    }
    return QStringLiteral("not converted");
}

QString capitalised(QString word)
{
    word[0] = word[0].toUpper();
    return word;
}
}

QString PrintableText(const QString &text)
{
    QString printable = text;
    for (QChar &c : printable) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    }
    return printable;
}

QString StartedLine(const BatchFile &file)
{
    return QStringLiteral("Started: %1\n").arg(nameOf(file));
}

QString ProgressLine(const BatchFile &file, int percent)
{
    QString line = QStringLiteral("%1: %2%").arg(nameOf(file)).arg(percent);
    if (!file.estimate.isEmpty())
        line += QStringLiteral(" (%1)").arg(file.estimate);
    return line + QLatin1Char('\n');
}

QString EndedLine(const BatchFile &file)
{
    QString line = capitalised(outcomeWord(file.outcome)) + QStringLiteral(": ") + nameOf(file);
    if (file.outcome == BatchFile::Outcome::Done)
        line += QStringLiteral(" -> ") + PrintableText(file.outputPath);
    if (file.outcome == BatchFile::Outcome::Failed && !file.failureReason.isEmpty())
        line += QStringLiteral("\n  ") + PrintableText(file.failureReason);
    return line + QLatin1Char('\n');
}

QString SkippedFolderLine(const QString &folder, const QString &reason)
{
    return QStringLiteral("Skipped: %1 (%2)\n").arg(PrintableText(SystemFileName::forDisplay(folder)), reason);
}

QString NothingFoundMessage()
{
    return QStringLiteral("No video or audio file was found.");
}

QString LiveLine(const BatchFile &file)
{
    QString line = QStringLiteral("%1%  %2").arg(file.percent, 3).arg(nameOf(file));
    if (!file.estimate.isEmpty())
        line += QStringLiteral("  ") + file.estimate;
    return line;
}

QString SummaryText(const std::vector<BatchFile> &files, bool withLogHint)
{
    using Outcome = BatchFile::Outcome;
    QString text = QStringLiteral("Summary: %1 done, %2 failed, %3 stopped")
                       .arg(countOf(files, Outcome::Done))
                       .arg(countOf(files, Outcome::Failed))
                       .arg(countOf(files, Outcome::Stopped));
    for (const Outcome outcome : {Outcome::NotStarted, Outcome::Skipped}) {
        if (const int count = countOf(files, outcome))
            text += QStringLiteral(", %1 %2").arg(count).arg(outcomeWord(outcome));
    }
    text += QLatin1Char('\n');

    for (const BatchFile &file : files) {
        text += QStringLiteral("  ") + outcomeWord(file.outcome) + QStringLiteral(": ")
              + PrintableText(file.sourcePath);
        if (file.outcome == Outcome::Done)
            text += QStringLiteral(" -> ") + PrintableText(file.outputPath);
        text += QLatin1Char('\n');
    }
    if (withLogHint && countOf(files, Outcome::Failed) > 0)
        text += QStringLiteral("Run again with --log FILE to read the encoder's output.\n");
    return text;
}
