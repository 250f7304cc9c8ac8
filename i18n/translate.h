#pragma once

#include <QString>

// The text of the loaded language for an English design text; the English text
// itself when no language is loaded or the language file lacks it.
QString Translate(const QString &english);
