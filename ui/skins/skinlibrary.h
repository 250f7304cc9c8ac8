#pragma once

#include <QString>
#include <QStringList>

// The seven looks of the program as Qt style sheets, plus "No Skin" (the plain
// platform style). A skin is chosen by its store position: -1 for none, 0 to 6
// for the skins in the order of names() after "No Skin".
class SkinLibrary
{
public:
    static constexpr int NoSkinPosition = -1;
    static constexpr int DefaultPosition = 4; // "Vista XP"

    // "No Skin" followed by the seven skins, in the order of the settings list.
    static QStringList names();
    // The name at a store position; empty when the position holds no skin.
    static QString nameAtPosition(int position);
    // The store position of a name; -2 when the name is unknown.
    static int positionOf(const QString &name);

    // The complete style sheet of a skin; "No Skin" gives only the hint style.
    // Empty for an unknown name.
    static QString styleSheetFor(const QString &name);

    // Puts the skin on the whole application. An unknown name or position
    // changes nothing and gives false, so the look in use stays.
    static bool apply(const QString &name);
    static bool applyPosition(int position);
    // True while no skin is on the application: the platform draws the controls.
    static bool platformLookInUse();
};
