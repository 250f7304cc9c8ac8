/*
 * Keeps a list of the empty files a dry run reserves and later deletes those still untouched. open
 * makes the record, add appends one line per placeholder and fails without an open record, and the
 * destructor closes the descriptor. releaseIn needs no object: it reads the records back from a
 * folder and compares each line with what now stands there.
 */
#include "cli/dryrunrecord.h"

#include "shell/systemfilename.h"

#include <QDir>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

DryRunRecord::~DryRunRecord()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool DryRunRecord::open(const QString &outputFolder, QString *error)
{
    m_folder = QDir::cleanPath(outputFolder);
    // mkostemp replaces the six X in pattern itself and creates the file in the same step, so two
    // dry runs in one folder get a record each.
    QByteArray pattern = SystemFileName::toBytes(QDir(m_folder).filePath(Prefix + QStringLiteral("XXXXXX")));
    m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (m_fd < 0) {
        *error = SystemFileName::errorText(errno);
        return false;
    }
    return true;
}

bool DryRunRecord::add(const QString &path)
{
    struct stat info
    {
    };
    if (m_fd < 0 || ::lstat(SystemFileName::toBytes(path).constData(), &info) != 0)
        return false;
    const QString relative = QDir(m_folder).relativeFilePath(path);
    // Hex keeps spaces and line breaks in a name from breaking the format: inode 42 and the name
    // "a b" give "42 612062".
    const QByteArray line =
        QByteArray::number(qulonglong(info.st_ino)) + ' ' + SystemFileName::toBytes(relative).toHex() + '\n';
    // One write a line, so that a dry run stopped in the middle leaves whole lines.
    return ::write(m_fd, line.constData(), size_t(line.size())) == ssize_t(line.size());
}

int DryRunRecord::releaseIn(const QString &outputFolder)
{
    const QDir folder(outputFolder);
    int released = 0;
    const QStringList records =
        folder.entryList({Prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString &name : records) {
        const QByteArray recordPath = SystemFileName::toBytes(folder.filePath(name));
        const int fd = ::open(recordPath.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        struct stat info
        {
        };
        // The checks use the open descriptor, so they hold for the very file that is read next.
        if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
            if (fd >= 0)
                ::close(fd);
            continue;
        }
        QByteArray text;
        char buffer[4096];
        for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
            text.append(buffer, got);
        ::close(fd);
        // The text ends with a line break, so the last piece is empty; it yields no number and is
        // skipped below.
        for (const QByteArray &line : text.split('\n')) {
            const qsizetype space = line.indexOf(' ');
            bool ok = false;
            const qulonglong inode = line.left(space).toULongLong(&ok);
            const QString relative = SystemFileName::fromBytes(QByteArray::fromHex(line.mid(space + 1)));
            // Only below the folder, never out of it.
            if (!ok || space < 0 || relative.isEmpty() || QDir::isAbsolutePath(relative)
                || QDir::cleanPath(relative).startsWith(QLatin1String("..")))
                continue;
            const QByteArray placeholder = SystemFileName::toBytes(folder.filePath(QDir::cleanPath(relative)));
            struct stat standing
            {
            };
            // A command line that ran has renamed its output onto this name, which changes the
            // inode, so finished work stays.
            if (::lstat(placeholder.constData(), &standing) == 0 && S_ISREG(standing.st_mode) && standing.st_size == 0
                && standing.st_uid == ::geteuid() && qulonglong(standing.st_ino) == inode
                && ::unlink(placeholder.constData()) == 0)
                ++released;
        }
        ::unlink(recordPath.constData());
    }
    return released;
}
