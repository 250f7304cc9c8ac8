/*
 * Gives a writer a private folder beside its output, holding a locked marker file that describes
 * the writer's placeholder. The lock is the sign of life: the system drops it once the writer's
 * descriptor is closed, a crash included, so a folder whose lock can be taken belongs to a writer
 * that is gone. create() sets up folder, lock and an empty output, and remove() or leave() ends
 * the use of them. removeLeftovers() and takeOverSegments() both go through openDeadWriter() and
 * hold the dead writer's lock while they move or delete anything of its.
 */
#include "engine/partialfolder.h"

#include "shell/systemfilename.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QList>

#include <cerrno>
#include <ctime>
#include <memory>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char LockName[] = "writer.lock";
const QByteArray MarkerLine = "orvanta partial output\n";
// Searched for with a line break in front as well as the one at its end, so only a whole line
// matches.
const QByteArray KeptLine = "kept\n";
const QByteArray PlaceholderStaysLine = "placeholder stays\n";

// write() may take fewer bytes than asked, so the loop goes on from where it stopped. A call
// broken off by a signal is repeated; a result of zero counts as failure, or the loop could spin.
bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

// Gives up once more than 64 KiB are in, so a huge file under the lock's name cannot fill the
// memory. A read error ends it like the end of the file, and readMarker() judges what came until
// then.
QByteArray readAll(int fd)
{
    QByteArray bytes;
    char buffer[1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || bytes.size() > 64 * 1024)
            return bytes;
        bytes.append(buffer, got);
    }
}

// A closing file descriptor, for the sweep's early returns.
struct Descriptor
{
    int fd = -1;
    explicit Descriptor(int opened)
        : fd(opened) { }
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
};

// What a marker says about its writer's placeholder; nothing when the file is no
// marker of ours, or says the folder holds an output to keep.
struct Marked
{
    QByteArray placeholderName;
    PartialFolder::FileId placeholder;
    bool placeholderStays = false;
};

// For a.mkv on device 5 with inode 42 the lines after the first are "placeholder 612e6d6b76",
// "device 5" and "inode 42".
QByteArray markerText(const QString &placeholderName, const PartialFolder::FileId &placeholder,
                      bool placeholderStays)
{
    // The name in hex: a file name may hold any byte, a line break too.
    return MarkerLine + "placeholder " + SystemFileName::toBytes(placeholderName).toHex() + '\n' + "device "
           + QByteArray::number(qulonglong(placeholder.device)) + '\n' + "inode "
           + QByteArray::number(qulonglong(placeholder.inode)) + '\n'
           + (placeholderStays ? PlaceholderStaysLine : QByteArray());
}

std::optional<Marked> readMarker(const QByteArray &text)
{
    // A kept line added later by markKept() makes the whole marker count as none, so neither the
    // sweep nor a takeover touches that folder.
    if (!text.startsWith(MarkerLine) || text.contains("\n" + KeptLine))
        return std::nullopt;
    Marked marked;
    marked.placeholderStays = text.contains("\n" + PlaceholderStaysLine);
    bool deviceRead = false;
    bool inodeRead = false;
    for (const QByteArray &line : text.mid(MarkerLine.size()).split('\n')) {
        const qsizetype space = line.indexOf(' ');
        const QByteArray key = line.left(space);
        const QByteArray value = line.mid(space + 1);
        bool ok = false;
        if (key == "placeholder") {
            marked.placeholderName = QByteArray::fromHex(value);
        } else if (key == "device") {
            marked.placeholder.device = dev_t(value.toULongLong(&ok));
            deviceRead = ok;
        } else if (key == "inode") {
            marked.placeholder.inode = ino_t(value.toULongLong(&ok));
            inodeRead = ok;
        }
    }
    const QByteArray &name = marked.placeholderName;
    // The name is later unlinked relative to the output folder, so it must be a plain entry there:
    // a slash could lead out of it. Without both numbers the placeholder could not be told from
    // another file of that name.
    if (!deviceRead || !inodeRead || name.isEmpty() || name.contains('/') || name == "." || name == "..")
        return std::nullopt;
    return marked;
}

// An entry of folder that this user made as a folder of its own (not a link).
bool isOwnPrivateFolder(const struct stat &info)
{
    // mkdtemp() makes its folders with mode 0700. The info must come from a call that does not
    // follow links, so that a link shows up as a link and fails the first test.
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 07777) == 0700;
}

// Collects the names before returning, so callers can delete entries while they walk the list.
QList<QByteArray> namesIn(int folder)
{
    QList<QByteArray> names;
    // closedir() closes the descriptor it works on, so it gets a duplicate and the caller's stays
    // open. Both share one read position: a second listing through the same descriptor would go on
    // where the first ended.
    const int copy = ::dup(folder);
    if (copy < 0)
        return names;
    DIR *listing = ::fdopendir(copy);
    if (!listing) {
        ::close(copy);
        return names;
    }
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(listing);
    return names;
}

// A folder of a writer that is gone, its lock held by us while this lives.
struct DeadWriter
{
    int folder = -1;
    // Closing this gives the lock up, so the object must live until the work on the folder is
    // done.
    int lock = -1;
    Marked marked;
    DeadWriter() = default;
    DeadWriter(const DeadWriter &) = delete;
    DeadWriter &operator=(const DeadWriter &) = delete;
    ~DeadWriter()
    {
        if (lock >= 0)
            ::close(lock);
        if (folder >= 0)
            ::close(folder);
    }
};

// The dead writer's folder name in outputFolder, when it is one: a private folder
// of this user with our marker in it, whose lock nobody holds.
std::unique_ptr<DeadWriter> openDeadWriter(int outputFolder, const QByteArray &name)
{
    struct stat seen
    {
    };
    if (::fstatat(outputFolder, name.constData(), &seen, AT_SYMLINK_NOFOLLOW) != 0 || !isOwnPrivateFolder(seen))
        return nullptr;
    auto writer = std::make_unique<DeadWriter>();
    writer->folder = ::openat(outputFolder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat opened
    {
    };
    // The name could have come to mean another folder between the look and the open. The same
    // device and inode show that the checks above were made on the folder now open.
    if (writer->folder < 0 || ::fstat(writer->folder, &opened) != 0 || opened.st_dev != seen.st_dev
        || opened.st_ino != seen.st_ino)
        return nullptr;
    writer->lock = ::openat(writer->folder, LockName, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    struct stat lockInfo
    {
    };
    if (writer->lock < 0 || ::fstat(writer->lock, &lockInfo) != 0 || !S_ISREG(lockInfo.st_mode)
        || lockInfo.st_uid != ::geteuid())
        return nullptr;
    // Does not wait, so a living writer is passed over at once. The marker is read only with the
    // lock in hand; one that is still empty, because its writer has only just made the file, fails
    // readMarker() and the folder is left alone.
    if (::flock(writer->lock, LOCK_EX | LOCK_NB) != 0)
        return nullptr; // held: the writer lives
    const std::optional<Marked> marked = readMarker(readAll(writer->lock));
    if (!marked)
        return nullptr;
    writer->marked = *marked;
    return writer;
}

// The dead writer's placeholder goes when it is still the very file it made, empty
// and of this user.
void removePlaceholder(int outputFolder, const DeadWriter &writer)
{
    struct stat placeholder
    {
    };
    const QByteArray &placeholderName = writer.marked.placeholderName;
    // An output renamed over the placeholder is a different inode and fails the comparison even
    // when it is empty, so only the original file is unlinked.
    if (!writer.marked.placeholderStays
        && ::fstatat(outputFolder, placeholderName.constData(), &placeholder, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISREG(placeholder.st_mode) && placeholder.st_size == 0 && placeholder.st_uid == ::geteuid()
        && PartialFolder::FileId{placeholder.st_dev, placeholder.st_ino} == writer.marked.placeholder)
        ::unlinkat(outputFolder, placeholderName.constData(), 0);
}

// Unlinks every file of folder but the lock, which goes last.
void emptyFolder(int folder)
{
    // The lock file carries the marker. If the emptying is cut short while it still stands, the
    // next sweep recognises the folder again; without it openDeadWriter() would refuse the folder
    // from then on.
    for (const QByteArray &entry : namesIn(folder)) {
        struct stat info
        {
        };
        if (entry != LockName && ::fstatat(folder, entry.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0
            && !S_ISDIR(info.st_mode))
            ::unlinkat(folder, entry.constData(), 0);
    }
    ::unlinkat(folder, LockName, 0);
}

// A dead writer's folder that holds segments a later run may go on from, and that
// is younger than keepSeconds.
bool isResumable(const DeadWriter &writer, qint64 keepSeconds)
{
    struct stat manifest
    {
    };
    const QByteArray manifestName = SystemFileName::toBytes(SegmentManifest::FileName);
    if (keepSeconds <= 0
        || ::fstatat(writer.folder, manifestName.constData(), &manifest, AT_SYMLINK_NOFOLLOW) != 0
        || !S_ISREG(manifest.st_mode))
        return false;
    // The age counts from the last change of the manifest. With keepSeconds at 86400, one changed
    // 3600 seconds ago keeps the folder and one changed 90000 seconds ago does not. A time in the
    // future gives a negative age and counts as young.
    return qint64(::time(nullptr)) - qint64(manifest.st_mtim.tv_sec) < keepSeconds;
}

// Empties and removes one dead writer's folder, and its placeholder.
void removeDeadWriter(int outputFolder, const QByteArray &name, qint64 keepResumableSeconds)
{
    const std::unique_ptr<DeadWriter> writer = openDeadWriter(outputFolder, name);
    if (!writer)
        return;
    // Comes before the test for resumable segments: the output name is freed even when the folder
    // stays for a later run.
    removePlaceholder(outputFolder, *writer);
    if (isResumable(*writer, keepResumableSeconds))
        return;
    emptyFolder(writer->folder);
    ::unlinkat(outputFolder, name.constData(), AT_REMOVEDIR);
}
} // namespace

// The source is left with -1. If both objects held the descriptor, the first destructor would
// close it and give up the lock under the other.
PartialFolder::PartialFolder(PartialFolder &&other) noexcept
    : m_path(std::move(other.m_path))
    , m_fileName(std::move(other.m_fileName))
    , m_placeholder(other.m_placeholder)
    , m_lock(std::exchange(other.m_lock, -1))
{
}

PartialFolder &PartialFolder::operator=(PartialFolder &&other) noexcept
{
    if (this != &other) {
        // Gives up the lock on the folder held so far; that folder itself stays on disk.
        if (m_lock >= 0)
            ::close(m_lock);
        m_path = std::move(other.m_path);
        m_fileName = std::move(other.m_fileName);
        m_placeholder = other.m_placeholder;
        m_lock = std::exchange(other.m_lock, -1);
    }
    return *this;
}

// Lets go of the lock only. A folder not ended with remove() or leave() stays on disk and from
// then on looks like a dead writer's.
PartialFolder::~PartialFolder()
{
    if (m_lock >= 0)
        ::close(m_lock);
}

std::optional<PartialFolder> PartialFolder::create(const QString &outputFolder, const QString &fileName,
                                                   const FileId &placeholder, QString *error,
                                                   bool placeholderStays)
{
    // mkdtemp() replaces the six X in place, so afterwards the pattern holds the real path of the
    // folder.
    QByteArray pattern = SystemFileName::toBytes(QDir(outputFolder).filePath(Prefix + QStringLiteral("XXXXXX")));
    if (!::mkdtemp(pattern.data())) {
        *error = SystemFileName::errorText(errno);
        return std::nullopt;
    }
    PartialFolder made;
    made.m_path = SystemFileName::fromBytes(pattern);
    made.m_fileName = fileName;
    made.m_placeholder = placeholder;
    const QByteArray lockPath = pattern + '/' + LockName;
    made.m_lock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // The marker is written only once the lock is held. Whoever finds a marker and can take its
    // lock may therefore conclude that the writer has let go.
    const bool locked = made.m_lock >= 0 && ::flock(made.m_lock, LOCK_EX | LOCK_NB) == 0
                        && writeAll(made.m_lock, markerText(fileName, placeholder, placeholderStays));
    // Mode 0666 leaves the permissions to the umask, and a rename carries them along to the final
    // name.
    const int output = locked ? ::open(SystemFileName::toBytes(made.outputPath()).constData(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666)
                              : -1;
    // Reached as well when the lock or the marker failed. The error text is taken first, because
    // the calls in remove() can change errno.
    if (output < 0) {
        *error = SystemFileName::errorText(errno);
        made.remove();
        return std::nullopt;
    }
    ::close(output);
    return made;
}

QString PartialFolder::outputPath() const
{
    return m_path + QLatin1Char('/') + m_fileName;
}

// The descriptor still stands at the end of what create() wrote, so this line is appended to the
// marker. It has to come before remove() or leave(), which close the lock and turn this into
// nothing.
void PartialFolder::markKept()
{
    if (m_lock >= 0)
        writeAll(m_lock, KeptLine);
}

void PartialFolder::remove()
{
    if (m_path.isEmpty())
        return;
    const QByteArray folder = SystemFileName::toBytes(m_path);
    // Besides the output, segments and their notes may stand in it.
    const Descriptor opened(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (opened.fd >= 0)
        emptyFolder(opened.fd);
    ::rmdir(folder.constData());
    // Released only after the folder is gone; earlier, another process could take the lock and
    // treat the folder as a dead writer's while it is being emptied. With the path cleared, a
    // second call does nothing.
    if (m_lock >= 0)
        ::close(std::exchange(m_lock, -1));
    m_path.clear();
}

// Drops the unfinished output but leaves segments, manifest and marker. Once the lock is free, the
// folder reads as a dead writer's, which is what lets a later takeOverSegments() find it.
void PartialFolder::leave()
{
    if (m_path.isEmpty())
        return;
    // The output goes while the lock is still held, since afterwards another process may already
    // be working in the folder. Without a file name the path would mean the folder itself.
    if (!m_fileName.isEmpty())
        ::unlink(SystemFileName::toBytes(outputPath()).constData());
    if (m_lock >= 0)
        ::close(std::exchange(m_lock, -1));
    m_path.clear();
}

std::optional<SegmentManifest>
PartialFolder::takeOverSegments(const QString &outputFolder, const std::function<Claim(const SegmentManifest &)> &claim)
{
    const Descriptor folder(
        ::open(SystemFileName::toBytes(outputFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const Descriptor own(::open(SystemFileName::toBytes(m_path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd < 0 || own.fd < 0)
        return std::nullopt;
    const QByteArray prefix = Prefix.toLatin1();
    const QByteArray ownName = SystemFileName::toBytes(QFileInfo(m_path).fileName());
    std::optional<SegmentManifest> taken;
    for (const QByteArray &name : namesIn(folder.fd)) {
        if (!name.startsWith(prefix) || name == ownName)
            continue;
        const std::unique_ptr<DeadWriter> writer = openDeadWriter(folder.fd, name);
        if (!writer)
            continue;
        std::optional<SegmentManifest> found =
            SegmentManifest::read(QDir(outputFolder).filePath(SystemFileName::fromBytes(name)));
        // Folders without a readable manifest are left to removeLeftovers().
        if (!found)
            continue;
        const Claim claimed = claim(*found);
        // Only the first folder claimed with Take is used; a further one stays as it is, segments
        // included. A claim that is neither Leave nor Take falls through to the removal with
        // nothing moved.
        if (claimed == Claim::Leave || (claimed == Claim::Take && taken))
            continue;
        if (claimed == Claim::Take) {
            // Walks a copy, because the loop takes entries out of the set itself. If done holds 0,
            // 1 and 2 and piece 1 cannot be moved, 0 and 2 remain, so the manifest returned lists
            // just the pieces that now stand in our own folder.
            for (const int piece : QSet<int>(found->done)) {
                const QByteArray pieceName = SystemFileName::toBytes(found->pieceName(piece));
                if (::renameat(writer->folder, pieceName.constData(), own.fd, pieceName.constData()) != 0)
                    found->done.remove(piece);
            }
            taken = std::move(found);
        }
        // Must follow the moving, as the emptying deletes whatever is still in the folder. The
        // dead writer's lock is held until the end of this pass.
        removePlaceholder(folder.fd, *writer);
        emptyFolder(writer->folder);
        ::unlinkat(folder.fd, name.constData(), AT_REMOVEDIR);
    }
    return taken;
}

void PartialFolder::removeLeftovers(const QString &outputFolder, qint64 keepResumableSeconds)
{
    const Descriptor folder(
        ::open(SystemFileName::toBytes(outputFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd < 0)
        return;
    const QByteArray prefix = Prefix.toLatin1();
    for (const QByteArray &name : namesIn(folder.fd)) {
        // The prefix is only a first filter; openDeadWriter() decides whether the entry really is
        // a dead writer's folder.
        if (name.startsWith(prefix))
            removeDeadWriter(folder.fd, name, keepResumableSeconds);
    }
}

std::optional<PartialFolder::FileId> PartialFolder::idOf(const QString &path)
{
    struct stat info
    {
    };
    // Does not follow links: a link put in the place of a file has an identity of its own and does
    // not pass for the file it points to.
    if (::lstat(SystemFileName::toBytes(path).constData(), &info) != 0)
        return std::nullopt;
    return FileId{info.st_dev, info.st_ino};
}
