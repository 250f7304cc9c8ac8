/*
 * Carries file names between the system's bytes and QString, and asks the system about files by
 * those bytes. fromBytes decodes what a folder listing or a resolved path returns; toBytes turns
 * the text back just before a Unix call such as open, lstat or unlink. Off Unix the same functions
 * go through Qt's file classes, and holdsKeptBytes answers false there, so names pass unchanged.
 * Failures come back as false, an empty value or a text made from an error.
 */
#include "shell/systemfilename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#endif

namespace {
constexpr char16_t KeptByteBase = 0xDC00; // U+DC80..U+DCFF hold the bytes 0x80..0xFF

bool isKeptByte(QChar c)
{
    return c.unicode() >= KeptByteBase + 0x80 && c.unicode() <= KeptByteBase + 0xFF;
}

// The length of the UTF-8 sequence that lead starts, 0 when no sequence starts so.
qsizetype sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    // C0 and C1 could only start overlong forms and are left out, as are the bytes above F4, which
    // would go past U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}
}

namespace SystemFileName {

QString fromBytes(const QByteArray &name)
{
    const QString decoded = QFile::decodeName(name);
    // Encoding the decoded name again shows whether anything was lost. A lone byte FF decodes to
    // U+FFFD, which encodes as EF BF BD, so the comparison fails and the name is taken apart
    // below.
    if (QFile::encodeName(decoded) == name)
        return decoded;
    QString kept;
    qsizetype at = 0;
    while (at < name.size()) {
        const qsizetype length = sequenceLength(static_cast<unsigned char>(name.at(at)));
        // The slice is cut at the end of the name, so a sequence broken off there is shorter than
        // length and is refused. With the bytes E9 74, E9 announces three bytes but two are left:
        // E9 is kept as U+DCE9, and 74 is then read by itself as 't'.
        const QByteArrayView sequence = QByteArrayView(name).sliced(at, std::min(length, name.size() - at));
        if (length > 0 && sequence.size() == length && sequence.isValidUtf8()) {
            kept += QString::fromUtf8(sequence);
            at += length;
        } else {
            kept += QChar(char16_t(KeptByteBase + static_cast<unsigned char>(name.at(at))));
            ++at;
        }
    }
    return kept;
}

QByteArray toBytes(const QString &name)
{
    if (!holdsKeptBytes(name))
        return QFile::encodeName(name);
    QByteArray bytes;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!isKeptByte(name.at(i)))
            continue;
        // Text between kept bytes is encoded in runs. For 'a', U+DCFF, 'b' this adds "a", then the
        // byte FF, and moves runStart to 2; the last run, "b", is added after the loop.
        bytes += QFile::encodeName(name.mid(runStart, i - runStart));
        bytes += char(name.at(i).unicode() - KeptByteBase);
        runStart = i + 1;
    }
    bytes += QFile::encodeName(name.mid(runStart));
    return bytes;
}

bool holdsKeptBytes(const QString &name)
{
#ifdef Q_OS_UNIX
    return std::any_of(name.cbegin(), name.cend(), isKeptByte);
#else
    Q_UNUSED(name);
    return false;
#endif
}

QString forDisplay(const QString &name)
{
    if (!holdsKeptBytes(name))
        return name;
    // The replaced text no longer tells which bytes were there, so it cannot be used to reach the
    // file.
    QString shown = name;
    for (QChar &c : shown) {
        if (isKeptByte(c))
            c = QChar::ReplacementCharacter;
    }
    return shown;
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

Status status(const QString &path)
{
    Status result;
#ifdef Q_OS_UNIX
    const QByteArray bytes = toBytes(path);
    struct stat info
    {
    };
    // lstat looks at the name itself, so a link is noticed before it is followed. stat then
    // overwrites info with the target, which the fields below describe; if it fails, isLink is the
    // one field set.
    if (::lstat(bytes.constData(), &info) != 0)
        return result;
    result.isLink = S_ISLNK(info.st_mode);
    if (result.isLink && ::stat(bytes.constData(), &info) != 0)
        return result; // a dangling link
    result.exists = true;
    result.isFile = S_ISREG(info.st_mode);
    result.isDir = S_ISDIR(info.st_mode);
    result.size = qint64(info.st_size);
#else
    const QFileInfo info(path);
    result.exists = info.exists();
    result.isFile = info.isFile();
    result.isDir = info.isDir();
    result.isLink = info.isSymLink();
    result.size = info.size();
#endif
    return result;
}

std::optional<qint64> readableSize(const QString &path)
{
#ifdef Q_OS_UNIX
    // Without waiting: a named pipe put in a file's place would hold the open until some writer came.
    const int handle = ::open(toBytes(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0)
        return std::nullopt;
    struct stat info
    {
    };
    // Measured on the open handle, so the size belongs to the file that was opened even if the
    // name changes hands meanwhile.
    const bool sized = ::fstat(handle, &info) == 0;
    ::close(handle);
    return sized ? std::optional<qint64>(info.st_size) : std::nullopt;
#else
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.size();
#endif
}

bool createNew(const QString &path, QString *error)
{
#ifdef Q_OS_UNIX
    // The check and the creation are one step for the system, so two callers cannot both create
    // the same name. The process's umask trims the mode 0666.
    const int handle = ::open(toBytes(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (handle < 0) {
        *error = errorText(errno);
        return false;
    }
    ::close(handle);
    return true;
#else
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return true;
    *error = file.errorString();
    return false;
#endif
}

bool remove(const QString &path)
{
#ifdef Q_OS_UNIX
    return ::unlink(toBytes(path).constData()) == 0;
#else
    return QFile::remove(path);
#endif
}

QString canonicalPath(const QString &path)
{
#ifdef Q_OS_UNIX
    if (holdsKeptBytes(path)) {
        char resolved[PATH_MAX];
        // realpath fails for a missing file, which gives the same empty answer as
        // canonicalFilePath() below.
        if (!::realpath(toBytes(path).constData(), resolved))
            return {};
        return fromBytes(QByteArray(resolved));
    }
#endif
    return QFileInfo(path).canonicalFilePath();
}

QList<Entry> entries(const QString &folder)
{
    return list(folder).entries;
}

Listing list(const QString &folder)
{
    Listing result;
#ifdef Q_OS_UNIX
    // Opened once and asked about its entries relative to the open folder: a deep
    // path is not looked up again for every name in it.
    const int handle = ::open(toBytes(folder).constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0) {
        result.error = errorText(errno);
        return result;
    }
    struct stat own
    {
    };
    if (::fstat(handle, &own) != 0) {
        // errno is read before the handle is closed, since close may change it.
        result.error = errorText(errno);
        ::close(handle);
        return result;
    }
    // On success the stream owns the handle and closedir closes it; only the failing branch has to
    // close it by hand.
    DIR *listing = ::fdopendir(handle);
    if (!listing) {
        result.error = errorText(errno);
        ::close(handle);
        return result;
    }
    // An inode number is unique only within its device, so both go in, as in "2049:131". It is set
    // before the reading starts and therefore stays when the reading breaks off.
    result.identity = QString::number(qulonglong(own.st_dev)) + QLatin1Char(':') + QString::number(qulonglong(own.st_ino));
    for (;;) {
        // readdir returns null both at the end and on a failure, and leaves errno alone at the
        // end, so errno must be zero before the call. After a failure the entries read so far are
        // kept beside the error.
        errno = 0;
        const dirent *item = ::readdir(listing);
        if (!item) {
            if (errno != 0)
                result.error = errorText(errno);
            break;
        }
        const QByteArray name(item->d_name);
        if (name == "." || name == "..")
            continue;
        bool isFile = item->d_type == DT_REG;
        bool isDir = item->d_type == DT_DIR;
        // Links are followed, and some file systems do not tell the type in the listing.
        if (item->d_type == DT_LNK || item->d_type == DT_UNKNOWN) {
            struct stat info
            {
            };
            // Flag 0 makes the lookup follow links. When it fails, as for a dangling link, the
            // entry is still listed, neither as a file nor as a folder.
            const bool known = ::fstatat(::dirfd(listing), item->d_name, &info, 0) == 0;
            isFile = known && S_ISREG(info.st_mode);
            isDir = known && S_ISDIR(info.st_mode);
        }
        result.entries.append({fromBytes(name), isFile, isDir, name.startsWith('.')});
    }
    ::closedir(listing);
#else
    const QDir dir(folder);
    if (!dir.exists() || !dir.isReadable()) {
        result.error = QStringLiteral("cannot be read");
        return result;
    }
    result.identity = QFileInfo(folder).canonicalFilePath();
    const QFileInfoList infos = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : infos)
        result.entries.append({info.fileName(), info.isFile(), info.isDir(), info.isHidden()});
#endif
    // Names that differ only in case compare as equal here and keep the order in which the system
    // listed them.
    std::stable_sort(result.entries.begin(), result.entries.end(), [](const Entry &a, const Entry &b) {
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
    return result;
}

std::optional<QString> argumentFor(const QString &path)
{
#ifdef Q_OS_UNIX
    if (!holdsKeptBytes(path))
        return path;
    // Made at the first call that needs a link and removed with its contents when the program ends
    // normally, so the returned aliases are good for this run only.
    static QTemporaryDir aliases(QDir::tempPath() + QStringLiteral("/orvanta-names-XXXXXX"));
    static int made = 0;
    if (!aliases.isValid())
        return std::nullopt;
    // The encoder picks a format by the extension, so the link keeps a plain one.
    const QString suffix = QFileInfo(path).suffix();
    QString alias = aliases.filePath(QString::number(++made));
    if (!suffix.isEmpty() && !holdsKeptBytes(suffix))
        alias += QLatin1Char('.') + suffix;
    // The target must be absolute: a relative one would be looked up from the folder of the link,
    // not from the current folder.
    if (::symlink(toBytes(QFileInfo(path).absoluteFilePath()).constData(), QFile::encodeName(alias).constData()) != 0)
        return std::nullopt;
    return alias;
#else
    return path;
#endif
}

} // namespace SystemFileName
