#pragma once

#include <QString>

// The longest start of text that fits in columns of a terminal. A wide East Asian
// character (or an emoji shown as a picture) takes two columns, a combining mark or
// a zero-width format character none, so a mark stays with its character; a wide
// character that would straddle the edge is left out whole.
QString CutToDisplayWidth(const QString &text, int columns);
