#pragma once

#include <QString>

// An item of the format or profile chooser: the label is shown, the key says what
// was chosen.
struct ChooserItem
{
    int key = -1;
    QString label;

    bool operator==(const ChooserItem &) const = default;
};
