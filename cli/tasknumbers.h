#pragma once

#include <QList>
#include <QString>
#include <optional>

// Task numbers written as a Slurm job array writes them: "1-7,9,12-30".
namespace TaskNumbers {

// The numbers of text, each from 1 to last, in the order given, without repeats.
// Nothing, with *error saying why, for a text that is not such a list or names a
// number outside 1..last.
std::optional<QList<int>> parse(const QString &text, int last, QString *error);

// The numbers (ascending, no repeats) as runs: {1,2,3,5} -> "1-3,5"; empty for none.
QString format(const QList<int> &numbers);

} // namespace TaskNumbers
