#include "engine/partialfolder.h"

#include "shell/systemfilename.h"

#include <QDir>
#include <QList>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char LockName[] = "writer.lock";
const QByteArray MarkerLine = "orvanta partial output\n";
const QByteArray KeptLine = "kept\n";
const QByteArray PlaceholderStaysLine = "placeholder stays\n";

QString reasonOf(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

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
    if (!deviceRead || !inodeRead || name.isEmpty() || name.contains('/') || name == "." || name == "..")
        return std::nullopt;
    return marked;
}

// An entry of folder that this user made as a folder of its own (not a link).
bool isOwnPrivateFolder(const struct stat &info)
{
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 07777) == 0700;
}

QList<QByteArray> namesIn(int folder)
{
    QList<QByteArray> names;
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

// Empties and removes one dead writer's folder, and its placeholder when that is
// still the very file it made, empty and of this user.
void removeDeadWriter(int outputFolder, const QByteArray &name)
{
    struct stat seen
    {
    };
    if (::fstatat(outputFolder, name.constData(), &seen, AT_SYMLINK_NOFOLLOW) != 0 || !isOwnPrivateFolder(seen))
        return;
    const Descriptor folder(::openat(outputFolder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat opened
    {
    };
    if (folder.fd < 0 || ::fstat(folder.fd, &opened) != 0 || opened.st_dev != seen.st_dev
        || opened.st_ino != seen.st_ino)
        return;
    const Descriptor lock(::openat(folder.fd, LockName, O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    struct stat lockInfo
    {
    };
    if (lock.fd < 0 || ::fstat(lock.fd, &lockInfo) != 0 || !S_ISREG(lockInfo.st_mode)
        || lockInfo.st_uid != ::geteuid())
        return;
    if (::flock(lock.fd, LOCK_EX | LOCK_NB) != 0)
        return; // held: the writer lives
    const std::optional<Marked> marked = readMarker(readAll(lock.fd));
    if (!marked)
        return;

    struct stat placeholder
    {
    };
    const QByteArray &placeholderName = marked->placeholderName;
    if (!marked->placeholderStays
        && ::fstatat(outputFolder, placeholderName.constData(), &placeholder, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISREG(placeholder.st_mode) && placeholder.st_size == 0 && placeholder.st_uid == ::geteuid()
        && PartialFolder::FileId{placeholder.st_dev, placeholder.st_ino} == marked->placeholder)
        ::unlinkat(outputFolder, placeholderName.constData(), 0);

    for (const QByteArray &entry : namesIn(folder.fd)) {
        struct stat info
        {
        };
        if (entry != LockName && ::fstatat(folder.fd, entry.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0
            && !S_ISDIR(info.st_mode))
            ::unlinkat(folder.fd, entry.constData(), 0);
    }
    ::unlinkat(folder.fd, LockName, 0);
    ::unlinkat(outputFolder, name.constData(), AT_REMOVEDIR);
}
} // namespace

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
        if (m_lock >= 0)
            ::close(m_lock);
        m_path = std::move(other.m_path);
        m_fileName = std::move(other.m_fileName);
        m_placeholder = other.m_placeholder;
        m_lock = std::exchange(other.m_lock, -1);
    }
    return *this;
}

PartialFolder::~PartialFolder()
{
    if (m_lock >= 0)
        ::close(m_lock);
}

std::optional<PartialFolder> PartialFolder::create(const QString &outputFolder, const QString &fileName,
                                                   const FileId &placeholder, QString *error,
                                                   bool placeholderStays)
{
    QByteArray pattern = SystemFileName::toBytes(QDir(outputFolder).filePath(Prefix + QStringLiteral("XXXXXX")));
    if (!::mkdtemp(pattern.data())) {
        *error = reasonOf(errno);
        return std::nullopt;
    }
    PartialFolder made;
    made.m_path = SystemFileName::fromBytes(pattern);
    made.m_fileName = fileName;
    made.m_placeholder = placeholder;
    const QByteArray lockPath = pattern + '/' + LockName;
    made.m_lock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const bool locked = made.m_lock >= 0 && ::flock(made.m_lock, LOCK_EX | LOCK_NB) == 0
                        && writeAll(made.m_lock, markerText(fileName, placeholder, placeholderStays));
    const int output = locked ? ::open(SystemFileName::toBytes(made.outputPath()).constData(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666)
                              : -1;
    if (output < 0) {
        *error = reasonOf(errno);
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
    if (!m_fileName.isEmpty())
        ::unlink(SystemFileName::toBytes(outputPath()).constData());
    ::unlink((folder + '/' + LockName).constData());
    ::rmdir(folder.constData());
    if (m_lock >= 0)
        ::close(std::exchange(m_lock, -1));
    m_path.clear();
}

void PartialFolder::removeLeftovers(const QString &outputFolder)
{
    const Descriptor folder(
        ::open(SystemFileName::toBytes(outputFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd < 0)
        return;
    const QByteArray prefix = Prefix.toLatin1();
    for (const QByteArray &name : namesIn(folder.fd)) {
        if (name.startsWith(prefix))
            removeDeadWriter(folder.fd, name);
    }
}

std::optional<PartialFolder::FileId> PartialFolder::idOf(const QString &path)
{
    struct stat info
    {
    };
    if (::lstat(SystemFileName::toBytes(path).constData(), &info) != 0)
        return std::nullopt;
    return FileId{info.st_dev, info.st_ino};
}
