/*
 * Swaps the English labels in a stored details line for those of the current language and leaves
 * the values around them as they are.
 */
#include "engine/detailstext.h"

#include "i18n/translate.h"

#include <array>

namespace DetailsText {

QString shown(const QString &stored)
{
    static const QString Gap = QStringLiteral("   ");
    QString text = stored;
    const QString format = QStringLiteral("Format:");
    if (text.startsWith(format + QLatin1Char(' ')))
        text.replace(0, format.size(), Translate(format));
    for (const QString &label : std::array{QStringLiteral("Duration:"), QStringLiteral("Filesize:")}) {
        // Searched from the end and with the gap before it, so that the same word earlier in the
        // line stays untouched.
        const qsizetype at = text.lastIndexOf(Gap + label + QLatin1Char(' '));
        if (at >= 0)
            text.replace(at + Gap.size(), label.size(), Translate(label));
    }
    return text;
}

} // namespace DetailsText
