/*
 * Supplies the file patterns for the open dialog and for folder walks, and sorts chosen paths into
 * listing order. The dialog list is built as semicolon-separated text with English names, and
 * QtNameFilter turns an entry into the translated, space-separated form that Qt reads. The walk
 * masks are lists of their own, so a new file kind has to be entered both there and in the dialog
 * patterns. Nothing is kept between calls.
 */
#include "intake/intakefilters.h"

#include "i18n/translate.h"

#include <algorithm>

QList<FileDialogFilter> OpenDialogFilters()
{
    // The all-supported entry has to stay first, since OpenDialogSelectedFilter is index 0.
    return {
        {QStringLiteral("All supported files"),
         QStringLiteral("*.avi; *.flv; *.mp4; *.mkv; *.mpg; *.mpeg; *.ts;*.webm;*.mts;*.wmv;*.mp3; "
                        "*.m4a;*.ogg; *.ac3; *.mpa; *.wma; *.fla; *.wav;*.mov;*.m2t;*.m4v;"
                        "*.ogv;*.3gp;*.asf;*.flac;*.opus;*.oga;*.mka;*.aif;*.aiff;*.amr;*.caf;*.au;*.ape;*.wv;")},
        {QStringLiteral("Video Files"),
         QStringLiteral("*.avi; *.flv; *.mp4; *.mkv; *.mpg; *.mpeg; *.ts;*.webm;*.mts;*.wmv;*.mov;*.m2t;*.m4v;"
                        "*.ogv;*.3gp;*.asf;")},
        {QStringLiteral("Audio Files"),
         QStringLiteral("*.mp3; *.m4a; *.ogg; *.ac3; *.mpa; *.wma; *.fla; *.wav;"
                        "*.flac;*.opus;*.oga;*.mka;*.aif;*.aiff;*.amr;*.caf;*.au;*.ape;*.wv;")},
        {QStringLiteral("All Files"), QStringLiteral("*.*")},
    };
}

QString QtNameFilter(const FileDialogFilter &filter)
{
    QStringList patterns;
    // SkipEmptyParts drops the piece behind a trailing semicolon and the trim removes uneven
    // blanks, so "*.avi; *.flv;" gives just *.avi and *.flv.
    for (const QString &pattern : filter.patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString trimmed = pattern.trimmed();
        if (!trimmed.isEmpty())
            patterns << trimmed;
    }
    // "*.*" means every file; on Linux many files have no dot at all.
    if (patterns == QStringList{QStringLiteral("*.*")})
        patterns = {QStringLiteral("*")};
    return Translate(filter.name) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QStringList OpenDialogNameFilters()
{
    // Keeps the order of OpenDialogFilters(), so an index into one list fits the other.
    QStringList filters;
    for (const FileDialogFilter &filter : OpenDialogFilters())
        filters << QtNameFilter(filter);
    return filters;
}

namespace {
// Compares names the way file managers list them. QCollator's numeric mode would
// do, but only where Qt uses ICU and a real locale; under the C locale it falls
// back to plain code-point order, so the numbers are compared here.
int compareAsListed(const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    // The two positions advance apart, because equal numbers may differ in length, as in "a007b"
    // and "a7b".
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            const qsizetype startA = i;
            const qsizetype startB = j;
            while (i < a.size() && a.at(i).isDigit())
                ++i;
            while (j < b.size() && b.at(j).isDigit())
                ++j;
            // Leading zeros aside, the longer run of digits is the larger number.
            const QStringView digitsA = QStringView(a).mid(startA, i - startA);
            const QStringView digitsB = QStringView(b).mid(startB, j - startB);
            const auto significant = [](QStringView digits) {
                qsizetype zeros = 0;
                // Stops before the last digit, so "007" becomes "7" and "000" becomes "0".
                while (zeros + 1 < digits.size() && digits.at(zeros) == QLatin1Char('0'))
                    ++zeros;
                return digits.mid(zeros);
            };
            const QStringView numberA = significant(digitsA);
            const QStringView numberB = significant(digitsB);
            // Comparing lengths instead of converting to an integer lets a run of any length
            // through without overflow. For clip2 and clip10 the lengths are 1 and 2, so clip2
            // comes first.
            if (numberA.size() != numberB.size())
                return numberA.size() < numberB.size() ? -1 : 1;
            if (const int order = numberA.compare(numberB); order != 0)
                return order;
            // Equal numbers decide nothing; the comparison goes on behind both runs.
            continue;
        }
        const char16_t charA = a.at(i).toCaseFolded().unicode();
        const char16_t charB = b.at(j).toCaseFolded().unicode();
        if (charA != charB)
            return charA < charB ? -1 : 1;
        ++i;
        ++j;
    }
    // At least one name is used up here, and the one with characters left sorts later: "clip"
    // against "clip2" gives 0 - 1 = -1. "A01" and "a1" both end together and give 0.
    return int(a.size() - i) - int(b.size() - j);
}
} // namespace

QStringList SortedAsListed(QStringList paths)
{
    // Names that compare equal, such as "a01" and "a1", keep the order they came in, which is why
    // the sort has to be stable.
    std::stable_sort(paths.begin(), paths.end(),
                     [](const QString &a, const QString &b) { return compareAsListed(a, b) < 0; });
    return paths;
}

// The first masks are the ones the converter has always walked, in their order;
// the kinds of today's phones, browsers and players follow them.
QStringList VideoMasks()
{
    return {QStringLiteral("*.avi"), QStringLiteral("*.flv"), QStringLiteral("*.mp4"),
            QStringLiteral("*.mkv"), QStringLiteral("*.mpg"), QStringLiteral("*.mpeg"),
            QStringLiteral("*.ts"), QStringLiteral("*.webm"), QStringLiteral("*.mts"),
            QStringLiteral("*.wmv"), QStringLiteral("*.mov"), QStringLiteral("*.m2t"),
            QStringLiteral("*.m4v"), QStringLiteral("*.ogv"), QStringLiteral("*.3gp"),
            QStringLiteral("*.asf")};
}

QStringList AudioMasks()
{
    // The order differs from the dialog's audio entry and decides how a folder's files arrive:
    // *.ac3 before *.m4a here. No mask is also in VideoMasks(), so walking both lists does not
    // match one extension twice.
    return {QStringLiteral("*.mp3"), QStringLiteral("*.ac3"), QStringLiteral("*.wav"),
            QStringLiteral("*.wma"), QStringLiteral("*.ogg"), QStringLiteral("*.mpa"),
            QStringLiteral("*.fla"), QStringLiteral("*.m4a"), QStringLiteral("*.flac"),
            QStringLiteral("*.opus"), QStringLiteral("*.oga"), QStringLiteral("*.mka"),
            QStringLiteral("*.aif"), QStringLiteral("*.aiff"), QStringLiteral("*.amr"),
            QStringLiteral("*.caf"), QStringLiteral("*.au"), QStringLiteral("*.ape"),
            QStringLiteral("*.wv")};
}
