#pragma once

#include <QHash>
#include <QSet>
#include <QString>

// The output names of conversions that have not ended. Each name is held twice
// over: here, for the conversions of this program, and on disk as an empty file
// created exclusively, so that another program converting into the same folder at
// the same moment finds it taken too. The encoder writes beside it, under a hidden
// partial name of ours, which takes the reserved name only once the output is
// whole: a file under a reserved name is always complete.
class OutputReservations
{
public:
    struct Reservation
    {
        QString path;         // empty when nothing could be reserved
        QString partialPath;  // where the encoder writes until the output is whole
        bool renamed = false; // a numbered name was needed
        QString error;        // why nothing was reserved
    };

    // What becomes of a reserved name when its conversion ends.
    enum class Fate {
        Complete,    // the partial file takes the reserved name
        Discard,     // the partial file and the placeholder go
        KeepPartial, // an unfinished file with content takes the reserved name
    };

    // Makes folder (with its parents) and holds the first free name in it for the
    // source with the extension: a name held here, an existing file or folder, or
    // a file someone else creates first all count as taken. The first reservation
    // in a folder clears it of what runs that died left behind there.
    Reservation reserve(const QString &folder, const QString &sourcePath, const QString &extension);

    // The conversion that held path has ended. A path not held here is never touched.
    void release(const QString &path, Fate fate);

    // Removes the partial files of writers that are gone from folder, with the empty
    // placeholders they were to fill. Nothing else is ever touched.
    static void removeLeftovers(const QString &folder);

    bool isHeld(const QString &path) const { return m_held.contains(path); }

    // Empty when folder exists or can be made and a file can be created in it;
    // otherwise why not.
    static QString folderProblem(const QString &folder);

private:
    static QString makeFolder(const QString &folder);

    QSet<QString> m_held;
    QSet<QString> m_sweptFolders;
    // For each plain output path that needed numbers, the number after the last one
    // given: the numbers below it were all taken then, so the next reservation of
    // that name looks there first. Forgotten whenever a reserved name is freed,
    // which may have been one of them.
    QHash<QString, int> m_nextNumber;
};
