/*
 * Reads and writes lists of task numbers. Parsing cuts the text at commas, checks both ends of a
 * part before expanding it, and gives up at the first bad part; formatting goes the other way and
 * gathers neighbours into runs.
 */
#include "cli/tasknumbers.h"

#include <QSet>
#include <QStringList>
#include <algorithm>

namespace TaskNumbers {

namespace {
std::optional<int> positive(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // toInt takes a sign and spaces; a task number is digits only.
    if (!ok || value < 1 || text.isEmpty() || !std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    return value;
}
}

std::optional<QList<int>> parse(const QString &text, int last, QString *error)
{
    QList<int> numbers;
    QSet<int> seen;
    const QStringList parts = text.trimmed().split(QLatin1Char(','));
    for (const QString &part : parts) {
        const qsizetype dash = part.indexOf(QLatin1Char('-'));
        const std::optional<int> first = positive(dash < 0 ? part : part.left(dash));
        // A single number is a run with equal ends. A missing end, as in "3-", and a second dash,
        // as in "1-2-3", both fail in positive().
        const std::optional<int> end = dash < 0 ? first : positive(part.mid(dash + 1));
        if (!first || !end || *end < *first) {
            *error = QStringLiteral("'%1' is no list of task numbers such as 1-7,9,12-30.").arg(text);
            return std::nullopt;
        }
        // Tested before the loop, so last also limits how many numbers one part can add.
        if (*end > last) {
            *error = QStringLiteral("There is no task %1: the plan has %2.").arg(*end).arg(last);
            return std::nullopt;
        }
        for (int number = *first; number <= *end; ++number) {
            // For "3,1-4" the result is 3, 1, 2, 4: the repeated 3 keeps its first place.
            if (!seen.contains(number)) {
                seen.insert(number);
                numbers.append(number);
            }
        }
    }
    return numbers;
}

QString format(const QList<int> &numbers)
{
    QStringList runs;
    for (qsizetype i = 0; i < numbers.size();) {
        qsizetype j = i;
        // For {4,5,9} j stops at the 5, giving "4-5", and i moves on to the 9.
        while (j + 1 < numbers.size() && numbers.at(j + 1) == numbers.at(j) + 1)
            ++j;
        runs << (i == j ? QString::number(numbers.at(i))
                        : QStringLiteral("%1-%2").arg(numbers.at(i)).arg(numbers.at(j)));
        i = j + 1;
    }
    return runs.join(QLatin1Char(','));
}

} // namespace TaskNumbers
