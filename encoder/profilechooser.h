#pragma once

#include "encoder/chooseritem.h"
#include "encoder/ffmpegprofiles.h"

#include <QList>
#include <QString>

// The profiles of one format, as the profile chooser lists them: table order, items
// "<ProfileID>=<Name>".
QList<ChooserItem> ProfileChooserItems(int formatID);

// The state of the "Profile Settings:" chooser without its widget. The window mirrors
// items() into its drop-down list and reports the user's picks with setCurrentIndex().
class ProfileChooser
{
public:
    // Filled for the format the format chooser selects when the window opens.
    ProfileChooser();

    // Replaces the items with the profiles of formatID and selects the first one. The
    // previous pick is dropped even when the format is the same. An unknown format
    // leaves the chooser empty with nothing selected.
    void fill(int formatID);

    int formatID() const { return m_formatID; }
    const QList<ChooserItem> &items() const { return m_items; }

    // -1 when the chooser is empty.
    int currentIndex() const { return m_currentIndex; }
    // False, and the selection unchanged, for an index outside the items.
    bool setCurrentIndex(int index);

    // -1 when nothing is selected.
    int selectedProfileID() const;
    // nullptr when nothing is selected.
    const TFFMPEG_Params_2 *selectedProfile() const;

    // The text of the profile line under "Video Output Settings:": a space and the
    // selected profile's name; empty when nothing is selected.
    QString profileLine() const;

private:
    int m_formatID = -1;
    QList<ChooserItem> m_items;
    int m_currentIndex = -1;
};
