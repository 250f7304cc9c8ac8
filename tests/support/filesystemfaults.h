#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <csignal>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

// File systems that fail on purpose: a full one, a folder whose files can be
// written while no new file can be made in it. As root the test mounts what it
// needs in a mount namespace of its own, so nothing stays mounted if it dies;
// elsewhere it falls back to permissions and to the file size limit.
namespace FileSystemFaults {

// True when this process may mount: it runs as root and has a private mount
// namespace (made on the first call).
inline bool canMount()
{
    static const bool possible = [] {
        if (geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0)
            return false;
        return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }();
    return possible;
}

inline bool mountTmpfs(const QString &folder, int kibibytes)
{
    const QByteArray options = "size=" + QByteArray::number(kibibytes) + "k";
    return ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0;
}

// Makes folder read-only. With keepFileWritable, file inside it stays writable (it
// becomes a mount of its own, as a settings file shared into a container is).
inline bool makeFolderReadOnly(const QString &folder, const QString &file, bool keepFileWritable)
{
    const QByteArray dir = QFile::encodeName(folder);
    const QByteArray path = QFile::encodeName(file);
    if (::mount(dir.constData(), dir.constData(), nullptr, MS_BIND, nullptr) != 0)
        return false;
    if (keepFileWritable && ::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0)
        return false;
    return ::mount(nullptr, dir.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

// Undoes every mount on path (a bind on a bind needs several).
inline void unmountAll(const QString &path)
{
    const QByteArray bytes = QFile::encodeName(path);
    while (::umount2(bytes.constData(), MNT_DETACH) == 0) {
    }
}

// Writes into path until the file system is full.
inline void fill(const QString &path)
{
    QFile filler(path);
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
}

// Files of this process cannot grow past bytes while it lives; a write past the
// limit fails with an error instead of stopping the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};

} // namespace FileSystemFaults
