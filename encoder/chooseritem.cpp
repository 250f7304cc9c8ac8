#include "encoder/chooseritem.h"

int ChooserItemKey(QStringView itemText)
{
    const qsizetype separator = itemText.indexOf(u'=');
    if (separator <= 0)
        return -1;
    const QStringView digits = itemText.left(separator);
    // toInt() would also take a sign or surrounding spaces; an item key is bare digits.
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return -1;
    }
    bool ok = false;
    const int key = digits.toInt(&ok);
    return ok ? key : -1;
}

QString ChooserItemLabel(QStringView itemText)
{
    const qsizetype separator = itemText.indexOf(u'=');
    return (separator < 0 ? itemText : itemText.mid(separator + 1)).toString();
}
