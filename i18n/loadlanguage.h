#pragma once

#include <QString>

class CaptionAccess;
class QObject;

// Replaces the captions of window's components from section of the language
// named name. Components are found by object name, in the order of the object
// tree, among those window owns (a dialog opened over it owns its own); those
// without a caption, with an empty caption or a menu separator's "-", and those
// the file names with no or an empty entry keep their text. A missing file
// changes nothing. The file is read only when it is not the held one already
// (HeldLanguageFile), and is then held in its place. Writes "Inf - Loading
// language: <name>" and "Inf - Done." to the log. The window itself (its title)
// is left alone.
void LoadLanguage(QObject *window, const QString &section, const QString &name, const CaptionAccess &access);
