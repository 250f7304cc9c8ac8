#include "engine/outputreservations.h"

#include "engine/failurereasons.h"
#include "engine/outputpath.h"
#include "i18n/translate.h"
#include "shell/systemfilename.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Creates the empty placeholder only where nothing at all stands under the name
// (a dangling link included), and tells which file it made.
std::optional<PartialFolder::FileId> createPlaceholder(const QString &path, QString *error)
{
    const int fd = ::open(SystemFileName::toBytes(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    struct stat info
    {
    };
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        *error = SystemFileName::errorText(errno);
        if (fd >= 0)
            ::close(fd);
        return std::nullopt;
    }
    ::close(fd);
    return PartialFolder::FileId{info.st_dev, info.st_ino};
}

// True when path is still the empty placeholder that was made.
bool isOurPlaceholder(const QString &path, const PartialFolder::FileId &placeholder)
{
    struct stat info
    {
    };
    return ::lstat(SystemFileName::toBytes(path).constData(), &info) == 0 && S_ISREG(info.st_mode)
           && info.st_size == 0 && PartialFolder::FileId{info.st_dev, info.st_ino} == placeholder;
}

int renameWith(const QString &from, const QString &to, unsigned int flags)
{
    return ::renameat2(AT_FDCWD, SystemFileName::toBytes(from).constData(), AT_FDCWD,
                       SystemFileName::toBytes(to).constData(), flags);
}

// "clip.mp4" -> "clip (name taken).mp4", "clip (name taken 2).mp4", ...
QString keptName(const QString &path, int number)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString base = info.fileName().chopped(suffix.size());
    const QString mark = number == 1 ? QStringLiteral(" (name taken)") : QStringLiteral(" (name taken %1)").arg(number);
    return info.dir().filePath(base + mark + suffix);
}
}

OutputReservations::~OutputReservations()
{
    // Conversions release their names; a conversion still holding one ends with
    // this run, and its folder goes as a dead writer's would. A name written by a
    // dry run's line stays reserved for that line.
    for (auto &[path, held] : m_held) {
        if (!held.partial.path().isEmpty())
            discard(path, held);
    }
}

QString OutputReservations::makeFolder(const QString &folder)
{
    if (folder.isEmpty())
        return QStringLiteral("the output folder is empty");
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot create the output folder ") + QDir::toNativeSeparators(folder);
    return {};
}

QString OutputReservations::folderProblem(const QString &folder)
{
    if (QString problem = makeFolder(folder); !problem.isEmpty())
        return problem;
    // Only a real creation shows that the folder is writable; the probe file is removed when the
    // object is destroyed.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".orvanta-write-test-XXXXXX")));
    if (!probe.open())
        return QStringLiteral("cannot write into the output folder %1: %2")
            .arg(QDir::toNativeSeparators(folder), probe.errorString());
    return {};
}

OutputReservations::Reservation OutputReservations::reserve(const QString &folder, const QString &sourcePath,
                                                            const QString &extension, Writes writes)
{
    Reservation reservation;
    reservation.error = makeFolder(folder);
    if (!reservation.error.isEmpty())
        return reservation;
    sweepOnce(folder);

    // Names that another program created between our look and our own creation.
    QSet<QString> lost;
    const auto isTaken = [this, &lost](const QString &path) {
        return isHeld(path) || lost.contains(path) || OutputPath::fileExists(path);
    };
    const QString plainPath = OutputPath::freePath(folder, sourcePath, extension, nullptr,
                                                   [](const QString &) { return false; });
    for (;;) {
        int number = 0;
        const QString path = OutputPath::freePath(folder, sourcePath, extension, &reservation.renamed, isTaken,
                                                  m_nextNumber.value(plainPath, 1), &number);
        if (number > 0)
            m_nextNumber.insert(plainPath, number + 1);
        QString error;
        if (const std::optional<PartialFolder::FileId> placeholder = createPlaceholder(path, &error)) {
            Held held{*placeholder, {}, false};
            if (writes == Writes::ThroughPartialFolder) {
                std::optional<PartialFolder> partial =
                    PartialFolder::create(folder, QFileInfo(path).fileName(), *placeholder, &error);
                if (!partial) {
                    discard(path, held);
                    reservation.error = QStringLiteral("cannot create a folder to convert in, in %1: %2")
                                            .arg(SystemFileName::forDisplay(folder), error);
                    return reservation;
                }
                reservation.partialPath = partial->outputPath();
                held.partial = std::move(*partial);
            }
            m_held.emplace(path, std::move(held));
            reservation.path = path;
            return reservation;
        }
        // Something stands under that name now (a file, a link, or a folder, which
        // the encoder could not write into either): try the next one.
        const SystemFileName::Status standing = SystemFileName::status(path);
        if (!standing.exists && !standing.isLink) {
            reservation.error = QStringLiteral("cannot create %1: %2").arg(SystemFileName::forDisplay(path), error);
            return reservation;
        }
        lost.insert(path);
    }
}

void OutputReservations::sweepOnce(const QString &folder)
{
    if (!m_sweptFolders.contains(folder)) {
        m_sweptFolders.insert(folder);
        PartialFolder::removeLeftovers(folder, m_resumableKeptSeconds);
    }
}

OutputReservations::Reservation OutputReservations::adopt(const QString &path)
{
    Reservation reservation;
    const QString folder = QFileInfo(path).path();
    reservation.error = makeFolder(folder);
    if (!reservation.error.isEmpty())
        return reservation;
    if (isHeld(path)) {
        reservation.error = QStringLiteral("%1 is being converted already").arg(SystemFileName::forDisplay(path));
        return reservation;
    }
    sweepOnce(folder);

    struct stat info
    {
    };
    std::optional<PartialFolder::FileId> placeholder;
    QString error;
    if (::lstat(SystemFileName::toBytes(path).constData(), &info) != 0 && errno == ENOENT) {
        placeholder = createPlaceholder(path, &error);
    } else if (S_ISREG(info.st_mode) && info.st_size == 0 && info.st_uid == ::geteuid()) {
        placeholder = PartialFolder::FileId{info.st_dev, info.st_ino};
    } else {
        reservation.error = QStringLiteral("%1 is not the empty file that reserved the name")
                                .arg(SystemFileName::forDisplay(path));
        return reservation;
    }
    if (!placeholder) {
        reservation.error = QStringLiteral("cannot create %1: %2").arg(SystemFileName::forDisplay(path), error);
        return reservation;
    }
    std::optional<PartialFolder> partial =
        PartialFolder::create(folder, QFileInfo(path).fileName(), *placeholder, &error, true);
    if (!partial) {
        reservation.error = QStringLiteral("cannot create a folder to convert in, in %1: %2")
                                .arg(SystemFileName::forDisplay(folder), error);
        return reservation;
    }
    reservation.partialPath = partial->outputPath();
    Held held{*placeholder, std::move(*partial), true};
    m_held.emplace(path, std::move(held));
    reservation.path = path;
    return reservation;
}

QString OutputReservations::release(const QString &path, Fate fate)
{
    const auto found = m_held.find(path);
    if (found == m_held.end())
        return {};
    Held held = std::move(found->second);
    m_held.erase(found);
    const bool written = !held.partial.path().isEmpty();
    const SystemFileName::Status output = written ? SystemFileName::status(held.partial.outputPath())
                                                  : SystemFileName::Status{};
    if (fate == Fate::Suspend && written) {
        held.partial.leave();
        if (!held.placeholderStays && isOurPlaceholder(path, held.placeholder))
            SystemFileName::remove(path);
        m_nextNumber.clear();
        return {};
    }
    // An empty file is no output, whatever the ending.
    if (fate != Fate::Discard && fate != Fate::Suspend && output.isFile && !output.isLink && output.size > 0)
        return takeName(path, held);
    discard(path, held);
    // A lower number may be free again.
    m_nextNumber.clear();
    return {};
}

std::optional<SegmentManifest>
OutputReservations::takeOverSegments(const QString &path,
                                     const std::function<PartialFolder::Claim(const SegmentManifest &)> &claim)
{
    const auto found = m_held.find(path);
    if (found == m_held.end() || found->second.partial.path().isEmpty())
        return std::nullopt;
    return found->second.partial.takeOverSegments(QFileInfo(path).path(), claim);
}

void OutputReservations::discard(const QString &path, Held &held)
{
    held.partial.remove();
    if (!held.placeholderStays && isOurPlaceholder(path, held.placeholder))
        SystemFileName::remove(path);
}

// Puts the output in place of our placeholder in one step: the two names trade
// places, and what then stands in the private folder is checked to be the
// placeholder made at the start. Anything else (a file, a link, a folder that
// someone put there meanwhile) gets its name back, and the output is kept under
// a name that says why.
QString OutputReservations::takeName(const QString &path, Held &held)
{
    const QString output = held.partial.outputPath();
    if (renameWith(output, path, RENAME_EXCHANGE) == 0) {
        if (isOurPlaceholder(output, held.placeholder)) {
            held.partial.remove();
            return {};
        }
        renameWith(output, path, RENAME_EXCHANGE);
    } else if (errno == ENOENT) {
        // Our placeholder is gone; the name may be taken only while it stays free.
        if (renameWith(output, path, RENAME_NOREPLACE) == 0) {
            held.partial.remove();
            return {};
        }
    } else if (errno == EINVAL) {
        // A file system that cannot trade names: look, then rename.
        if (isOurPlaceholder(path, held.placeholder)
            && std::rename(SystemFileName::toBytes(output).constData(), SystemFileName::toBytes(path).constData())
                   == 0) {
            held.partial.remove();
            return {};
        }
    }
    const int error = errno;
    const QString shownPath = SystemFileName::forDisplay(path);
    for (int number = 1; number <= 100; ++number) {
        const QString kept = keptName(path, number);
        if (renameWith(output, kept, RENAME_NOREPLACE) == 0) {
            held.partial.remove();
            return Translate(ReasonText::NameTaken).arg(shownPath, SystemFileName::forDisplay(kept));
        }
        if (errno != EEXIST)
            break;
    }
    held.partial.markKept();
    return Translate(ReasonText::NameNotTaken).arg(shownPath, SystemFileName::errorText(error), SystemFileName::forDisplay(output));
}
