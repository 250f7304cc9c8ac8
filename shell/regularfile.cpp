#include "shell/regularfile.h"

#include "shell/systemfilename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace RegularFile {

QString notRegularText()
{
    return QStringLiteral("Not a regular file");
}

#ifdef Q_OS_UNIX
namespace {
// Opens without waiting and keeps the handle only for a regular file. The check
// is made on the opened file, so nothing can be swapped in between.
int openRegular(const QString &path, int flags, QString *error)
{
    const int handle = ::open(SystemFileName::toBytes(path).constData(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (handle < 0) {
        *error = SystemFileName::errorText(errno);
        return -1;
    }
    struct stat info
    {
    };
    if (::fstat(handle, &info) != 0) {
        *error = SystemFileName::errorText(errno);
        ::close(handle);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        *error = notRegularText();
        ::close(handle);
        return -1;
    }
    // Reads and writes of a regular file never wait anyway; the flag goes so that
    // nothing later mistakes a short answer for the end.
    ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) & ~O_NONBLOCK);
    return handle;
}
} // namespace
#endif

std::optional<QByteArray> read(const QString &path, QString *error)
{
    QFile file;
#ifdef Q_OS_UNIX
    const int handle = openRegular(path, O_RDONLY, error);
    if (handle < 0)
        return std::nullopt;
    if (!file.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(handle);
        *error = file.errorString();
        return std::nullopt;
    }
#else
    if (!SystemFileName::status(path).isFile) {
        *error = notRegularText();
        return std::nullopt;
    }
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
#endif
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return std::nullopt;
    }
    return bytes;
}

bool openForWriting(QFile &file, QIODevice::OpenMode mode, QString *error)
{
#ifdef Q_OS_UNIX
    int flags = O_CREAT | ((mode & QIODevice::ReadOnly) ? O_RDWR : O_WRONLY);
    if (mode & QIODevice::Append)
        flags |= O_APPEND;
    if (mode & QIODevice::Truncate)
        flags |= O_TRUNC;
    // Truncating before the check would empty a file only to refuse it; a regular
    // file is cut once it is known to be one.
    const int handle = openRegular(file.fileName(), flags & ~O_TRUNC, error);
    if (handle < 0)
        return false;
    if ((flags & O_TRUNC) && ::ftruncate(handle, 0) != 0) {
        *error = SystemFileName::errorText(errno);
        ::close(handle);
        return false;
    }
    if (!file.open(handle, mode & ~QIODevice::Truncate, QFileDevice::AutoCloseHandle)) {
        ::close(handle);
        *error = file.errorString();
        return false;
    }
    return true;
#else
    const SystemFileName::Status standing = SystemFileName::status(file.fileName());
    if (standing.exists && !standing.isFile) {
        *error = notRegularText();
        return false;
    }
    if (!file.open(mode)) {
        *error = file.errorString();
        return false;
    }
    return true;
#endif
}

bool replace(const QString &path, const QByteArray &bytes, QString *error)
{
    const QFileInfo target(path);
    QTemporaryFile file(target.dir().filePath(QLatin1Char('.') + target.fileName() + QStringLiteral(".XXXXXX")));
    if (!file.open()) {
        *error = file.errorString();
        return false;
    }
    bool written = file.write(bytes) == bytes.size() && file.flush();
#ifdef Q_OS_UNIX
    written = written && ::fsync(file.handle()) == 0;
#endif
    if (!written) {
        *error = file.errorString();
        return false;
    }
    file.close();
    // rename() replaces the name itself, whatever stands there (QSaveFile would
    // write to a link's target instead).
    if (std::rename(SystemFileName::toBytes(file.fileName()).constData(), SystemFileName::toBytes(path).constData())
        != 0) {
        *error = SystemFileName::errorText(errno);
        return false;
    }
    file.setAutoRemove(false);
    return true;
}

} // namespace RegularFile
