#pragma once

#include "encoder/availableencoders.h"

#include <QHash>
#include <QString>
#include <QStringList>

// How the format and profile choosers offer their items beyond the label: a format or
// profile whose encoder the installed ffmpeg lacks is shown greyed with a hint and is
// never chosen, rather than offered and then failed; a newer format tells what it is for.
// Every text is in the language in use when the states are made.
class ChooserStates
{
public:
    struct Item
    {
        bool enabled = true;
        QString hint;
        // Shown instead of the catalogue's label where not empty.
        QString label;
    };

    static ChooserStates forEncoders(const AvailableEncoders &encoders);

    Item format(int formatID) const { return m_formats.value(formatID); }
    Item profile(int profileID) const { return m_profiles.value(profileID); }
    // Follows the label of an item that cannot be chosen.
    QString unavailableMark() const { return m_unavailableMark; }

    // The English texts made here, which every language file translates.
    static QStringList englishTexts();

private:
    QHash<int, Item> m_formats;
    QHash<int, Item> m_profiles;
    QString m_unavailableMark;
};
