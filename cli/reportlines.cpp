/*
 * Turns the state of a batch's files into the lines a command-line run prints, without printing or
 * keeping anything itself. The wording of an outcome comes from one chain of helpers, shared by
 * the line for an ended file and by the summary, so the two agree. Names and paths go through
 * PrintableText before they join a line.
 */
#include "cli/reportlines.h"

#include "shell/systemfilename.h"

#include <QFileInfo>
#include <algorithm>
#include <functional>

namespace {
QString nameOf(const BatchFile &file)
{
    return PrintableText(SystemFileName::forDisplay(QFileInfo(file.sourcePath).fileName()));
}

int countOf(const std::vector<BatchFile> &files, const std::function<bool(const BatchFile &)> &which)
{
    return int(std::count_if(files.cbegin(), files.cend(), which));
}

int countOf(const std::vector<BatchFile> &files, Ending ending)
{
    return countOf(files, [ending](const BatchFile &file) { return file.ending == ending; });
}

QString endingWord(Ending ending)
{
    switch (ending) {
    case Ending::Done: return QStringLiteral("done");
    case Ending::Failed: return QStringLiteral("failed");
    case Ending::Stopped: return QStringLiteral("stopped");
    }
    return {};
}

QString leftWord(BatchFile::Left left)
{
    return left == BatchFile::Left::NotStarted ? QStringLiteral("not started") : QStringLiteral("skipped");
}

QString outcomeWord(const BatchFile &file)
{
    // An ending outranks a left mark; with neither set, the file reads as not converted and enters
    // none of the summary's counts.
    if (file.ending)
        return endingWord(*file.ending);
    if (file.left)
        return leftWord(*file.left);
    return QStringLiteral("not converted");
}

// The word must not be empty, as its first character is overwritten in place.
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
        // Each control character is swapped for one '?', so the length stays the same and a name
        // holding a line feed still fills one line.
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
    QString line = capitalised(outcomeWord(file)) + QStringLiteral(": ") + nameOf(file);
    if (file.ending == Ending::Done)
        line += QStringLiteral(" -> ") + PrintableText(file.outputPath);
    // The line break is added outside PrintableText, which would turn it into '?'; breaks inside
    // the reason do become '?', which keeps the reason on one line.
    if (file.ending == Ending::Failed && !file.failureReason.isEmpty())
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
    // The percent goes in before the name, so a name that holds "%1" is not taken for a place to
    // fill. Width 3 keeps the names in one column from 0 to 100.
    QString line = QStringLiteral("%1%  %2").arg(file.percent, 3).arg(nameOf(file));
    if (!file.estimate.isEmpty())
        line += QStringLiteral("  ") + file.estimate;
    return line;
}

QString SummaryText(const std::vector<BatchFile> &files, bool withLogHint)
{
    QString text = QStringLiteral("Summary: %1 done, %2 failed, %3 stopped")
                       .arg(countOf(files, Ending::Done))
                       .arg(countOf(files, Ending::Failed))
                       .arg(countOf(files, Ending::Stopped));
    // A zero count is left out here, unlike the three above: one done, one failed and one not
    // started file give "Summary: 1 done, 1 failed, 0 stopped, 1 not started".
    for (const BatchFile::Left left : {BatchFile::Left::NotStarted, BatchFile::Left::Skipped}) {
        if (const int count = countOf(files, [left](const BatchFile &file) { return file.left == left; }))
            text += QStringLiteral(", %1 %2").arg(count).arg(leftWord(left));
    }
    text += QLatin1Char('\n');

    for (const BatchFile &file : files) {
        text += QStringLiteral("  ") + outcomeWord(file) + QStringLiteral(": ")
                + PrintableText(file.sourcePath);
        if (file.ending == Ending::Done)
            text += QStringLiteral(" -> ") + PrintableText(file.outputPath);
        text += QLatin1Char('\n');
    }
    if (withLogHint && countOf(files, Ending::Failed) > 0)
        text += QStringLiteral("Run again with --log FILE to read the encoder's output.\n");
    return text;
}
