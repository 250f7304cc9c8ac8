/*
 * Keeps the profiles of one format and the position picked among them. The items and the pick are
 * replaced together, so m_currentIndex is either -1 or a valid position in m_items, which the
 * accessors rely on.
 */
#include "encoder/profilechooser.h"

#include "encoder/outputformats.h"

QList<ChooserItem> ProfileChooserItems(int formatID)
{
    QList<ChooserItem> items;
    for (const TFFMPEG_Params_2 &profile : FFMPEG_Profiles) {
        if (profile.FormatID == formatID)
            items.append({profile.ProfileID, profile.nameText()});
    }
    return items;
}

ProfileChooser::ProfileChooser()
{
    fill(OutputFormats.front().FormatID);
}

void ProfileChooser::fill(int formatID)
{
    m_formatID = formatID;
    m_items = ProfileChooserItems(formatID);
    m_currentIndex = m_items.isEmpty() ? -1 : 0;
}

bool ProfileChooser::setCurrentIndex(int index)
{
    if (index < 0 || index >= m_items.size())
        return false;
    m_currentIndex = index;
    return true;
}

int ProfileChooser::selectedProfileID() const
{
    return m_currentIndex < 0 ? -1 : m_items.at(m_currentIndex).key;
}

const TFFMPEG_Params_2 *ProfileChooser::selectedProfile() const
{
    // Goes by id, because a position among one format's items is not a position in the whole
    // profile table.
    const int index = ProfileIndexByID(selectedProfileID());
    return index < 0 ? nullptr : &FFMPEG_Profiles[index];
}

QString ProfileChooser::profileLine() const
{
    return m_currentIndex < 0 ? QString() : u' ' + m_items.at(m_currentIndex).label;
}
