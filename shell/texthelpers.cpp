/*
 * Cuts strings by position, and leaves the question of a file's size to SystemFileName.
 */
#include "shell/texthelpers.h"

#include "shell/systemfilename.h"

QString Trim(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 32)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}

QString TextBetween(const QString &text, const QString &startTag, const QString &endTag)
{
    const qsizetype start = text.indexOf(startTag);
    if (start < 0)
        return {};
    const qsizetype end = text.indexOf(endTag, start + 1);
    const qsizetype valueStart = start + startTag.size();
    // One test covers two cases: a missing end tag (-1) and one that begins inside the start tag.
    // With tags "<<" and "<" in "<<x<", end is 1 and valueStart 2, so the result is empty.
    if (end < valueStart)
        return {};
    return text.mid(valueStart, end - valueStart);
}

TExplodeArray Explode(const QString &text, const QString &delimiter)
{
    // split() with an empty delimiter would cut between all characters.
    if (delimiter.isEmpty())
        return {text};
    return text.split(delimiter, Qt::KeepEmptyParts);
}

std::optional<qint64> ReadFileSize(const QString &path)
{
    return SystemFileName::readableSize(path);
}
