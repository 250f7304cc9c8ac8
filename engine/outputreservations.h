#pragma once

#include <QSet>
#include <QString>

// The output names of conversions that have not ended. Each name is held twice
// over: here, for the conversions of this program, and on disk as an empty file
// created exclusively, so that another program converting into the same folder at
// the same moment finds it taken too. The encoder then writes into that file.
class OutputReservations
{
public:
    struct Reservation
    {
        QString path;         // empty when nothing could be reserved
        bool renamed = false; // a numbered name was needed
        QString error;        // why nothing was reserved
    };

    // Makes folder (with its parents) and holds the first free name in it for the
    // source with the extension: a name held here, an existing file or folder, or
    // a file someone else creates first all count as taken.
    Reservation reserve(const QString &folder, const QString &sourcePath, const QString &extension);

    // The conversion that held path has ended. A file left empty is our placeholder
    // and goes; one with content stays unless discard is set. A path not held here
    // is never touched.
    void release(const QString &path, bool discard = false);

    bool isHeld(const QString &path) const { return m_held.contains(path); }

    // Empty when folder exists or can be made and a file can be created in it;
    // otherwise why not.
    static QString folderProblem(const QString &folder);

private:
    static QString makeFolder(const QString &folder);

    QSet<QString> m_held;
};
