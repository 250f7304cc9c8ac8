#pragma once

#include <QString>
#include <QStringView>

// An item of the format or profile chooser. Its text is the key in decimal, "=" and
// the label ("1=AVI"); only the label is shown, the key says what was chosen.
struct ChooserItem
{
    int key = -1;
    QString label;

    QString itemText() const { return QString::number(key) + u'=' + label; }
    bool operator==(const ChooserItem &) const = default;
};

// The integer before the first "=" of an item text; -1 when there is no "=" or the part
// before it is not a decimal number.
int ChooserItemKey(QStringView itemText);

// The part after the first "=", the text the chooser shows; the whole text when there is
// no "=".
QString ChooserItemLabel(QStringView itemText);
