#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// File names exactly as the system holds them.
//
// On Linux a name is any bytes. Qt decodes names as UTF-8 whatever the locale
// (also under LANG=C), turns bytes that are not UTF-8 into U+FFFD, and then can
// neither open such a file nor list it: its folder listings leave it out. Here
// each such byte is kept in the text as one of the lone surrogates
// U+DC80..U+DCFF, which no decoded name can contain, so a path goes through the
// program unchanged and is turned back into the same bytes wherever the system
// is asked about the file. On screen the kept bytes show as U+FFFD.
//
// Names that Qt decodes without loss are left to Qt; on Windows every name is.
namespace SystemFileName {

QString fromBytes(const QByteArray &name);
QByteArray toBytes(const QString &name);
// True when name holds bytes that only this encoding keeps.
bool holdsKeptBytes(const QString &name);
// The name as shown to the user: kept bytes become U+FFFD.
QString forDisplay(const QString &name);
// The system's words for an error number (errno), in the locale's language.
QString errorText(int error);

struct Status
{
    bool exists = false; // something is there, links followed
    bool isFile = false; // a regular file, links followed
    bool isDir = false;  // a folder, links followed
    bool isLink = false; // the name itself is a symbolic link (possibly dangling)
    qint64 size = 0;
};
Status status(const QString &path);

// The size of a file opened for reading; nothing when it cannot be opened or sized.
std::optional<qint64> readableSize(const QString &path);

// Creates an empty file only when nothing at all stands under the name, a
// dangling link included (O_CREAT|O_EXCL). On failure, error says why.
bool createNew(const QString &path, QString *error);
// Removes a file (or a link, not what it points at).
bool remove(const QString &path);

// The absolute path with every link resolved; empty when it does not exist.
QString canonicalPath(const QString &path);

struct Entry
{
    QString name;
    bool isFile = false;
    bool isDir = false;
    bool isHidden = false;
};
// The entries of a folder, without "." and "..", sorted by name without regard to
// letter case; links are followed. Empty when the folder cannot be read.
QList<Entry> entries(const QString &folder);

struct Listing
{
    QList<Entry> entries; // as entries() gives them
    // The same for every name under which one folder is reached (device and
    // inode here), so a walk can tell a folder it has seen without resolving
    // its path. Empty when the folder could not be opened.
    QString identity;
    QString error; // why the folder could not be read, else empty
};
// One reading of a folder: its entries, what it is, and why it failed.
Listing list(const QString &folder);

// A name the encoder can be given as an argument: the path itself when Qt can
// pass it on, otherwise a symbolic link with a plain name (and the same
// extension) in a private folder of this run, pointing at the path's bytes. The
// link works for an output file that does not exist yet: writing through it
// creates the file under its own name. Nothing when no link can be made.
std::optional<QString> argumentFor(const QString &path);

} // namespace SystemFileName
