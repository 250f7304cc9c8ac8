#pragma once

#include <QByteArray>

// The catalogue as plain text: one line per record ending in "\n", fields separated by a
// tab, every field byte for byte as stored (a leading space of the arguments included).

// FormatID, label, default ProfileID; in chooser order.
QByteArray FormatListing();

// ProfileID, FormatID, Name, Params, Extension; in table order.
QByteArray ProfileListing();
