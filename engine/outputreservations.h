#pragma once

#include "engine/partialfolder.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <map>

// The output names of conversions that have not ended. Each name is held twice
// over: here, for the conversions of this program, and on disk as an empty file
// created exclusively, so that another program converting into the same folder at
// the same moment finds it taken too. The encoder writes in a private folder beside
// it (PartialFolder), and its output takes the reserved name only once it is whole,
// and only in place of the very placeholder made here: a file under a reserved name
// is always complete, and never a file someone else put there.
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

    // Whether the encoder writes in a private folder and the output takes its name
    // when whole, or writes the reserved name itself (a dry run's line).
    enum class Writes {
        ThroughPartialFolder,
        ToReservedName
    };

    // What becomes of a reserved name when its conversion ends.
    enum class Fate {
        Complete,    // the partial file takes the reserved name
        Discard,     // the partial file and the placeholder go
        KeepPartial, // an unfinished file with content takes the reserved name
        Suspend,     // the placeholder goes; the private folder stays, with the
                     // finished segments in it, for a later run to go on from
    };

    OutputReservations() = default;
    OutputReservations(const OutputReservations &) = delete;
    OutputReservations &operator=(const OutputReservations &) = delete;
    ~OutputReservations();

    // Makes folder (with its parents) and holds the first free name in it for the
    // source with the extension: a name held here, an existing file or folder, or
    // a file someone else creates first all count as taken. The first reservation
    // in a folder clears it of what runs that died left behind there.
    Reservation reserve(const QString &folder, const QString &sourcePath, const QString &extension,
                        Writes writes = Writes::ThroughPartialFolder);

    // Holds a name that was reserved before, by this program or another run (a
    // planned task's): path must be that empty placeholder, or stand free, when it
    // is made again. The encoder writes in a private folder as with reserve(), but
    // a conversion that does not complete leaves the placeholder, so the name stays
    // the task's for its next attempt.
    Reservation adopt(const QString &path);

    // The conversion that held path has ended. A path not held here is never
    // touched. Empty when all went as the fate says; otherwise why the output
    // could not take its name, and where it was kept instead (it is never deleted).
    QString release(const QString &path, Fate fate);

    bool isHeld(const QString &path) const { return m_held.count(path) > 0; }

    // The finished segments that a writer gone before left of the conversion that
    // claim() takes, moved into the private folder of the reservation of path
    // (see PartialFolder::takeOverSegments).
    std::optional<SegmentManifest>
    takeOverSegments(const QString &path, const std::function<PartialFolder::Claim(const SegmentManifest &)> &claim);

    // How long the private folder of a writer gone before is kept when it holds
    // finished segments; 0 removes it with the rest.
    void setResumableKeptSeconds(qint64 seconds) { m_resumableKeptSeconds = seconds; }

    // Empty when folder exists or can be made and a file can be created in it;
    // otherwise why not.
    static QString folderProblem(const QString &folder);

private:
    struct Held
    {
        PartialFolder::FileId placeholder;
        PartialFolder partial; // empty for a name the encoder writes itself
        bool placeholderStays = false;
    };

    static QString makeFolder(const QString &folder);
    void sweepOnce(const QString &folder);
    static QString takeName(const QString &path, Held &held);
    static void discard(const QString &path, Held &held);

    std::map<QString, Held> m_held;
    QSet<QString> m_sweptFolders;
    qint64 m_resumableKeptSeconds = 0;
    // For each plain output path that needed numbers, the number after the last one
    // given: the numbers below it were all taken then, so the next reservation of
    // that name looks there first. Forgotten whenever a reserved name is freed,
    // which may have been one of them.
    QHash<QString, int> m_nextNumber;
};
