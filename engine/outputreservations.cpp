#include "engine/outputreservations.h"

#include "engine/outputpath.h"
#include "engine/partialoutputname.h"
#include "shell/systemfilename.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <cstdio>

namespace {
// Puts from in the place of to, replacing it in one step.
bool replaceFile(const QString &from, const QString &to)
{
    return std::rename(SystemFileName::toBytes(from).constData(), SystemFileName::toBytes(to).constData()) == 0;
}

// Removes path when it is a plain file, and only an empty one when onlyEmpty is set.
void removeFile(const QString &path, bool onlyEmpty)
{
    const SystemFileName::Status file = SystemFileName::status(path);
    if (file.isFile && !file.isLink && (!onlyEmpty || file.size == 0))
        SystemFileName::remove(path);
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
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".orvanta-write-test-XXXXXX")));
    if (!probe.open())
        return QStringLiteral("cannot write into the output folder %1: %2")
            .arg(QDir::toNativeSeparators(folder), probe.errorString());
    return {};
}

OutputReservations::Reservation OutputReservations::reserve(const QString &folder, const QString &sourcePath,
                                                            const QString &extension)
{
    Reservation reservation;
    reservation.error = makeFolder(folder);
    if (!reservation.error.isEmpty())
        return reservation;
    if (!m_sweptFolders.contains(folder)) {
        m_sweptFolders.insert(folder);
        removeLeftovers(folder);
    }

    // Names that another program created between our look and our own creation.
    QSet<QString> lost;
    const auto isTaken = [this, &lost](const QString &path) {
        return m_held.contains(path) || lost.contains(path) || OutputPath::fileExists(path);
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
        if (SystemFileName::createNew(path, &error)) {
            m_held.insert(path);
            reservation.path = path;
            reservation.partialPath = PartialOutputName::of(path);
            return reservation;
        }
        // Something stands under that name now (a file, or a folder, which the
        // encoder could not write into either): try the next one.
        const SystemFileName::Status standing = SystemFileName::status(path);
        if (!standing.exists && !standing.isLink) {
            reservation.error =
                QStringLiteral("cannot create %1: %2").arg(SystemFileName::forDisplay(path), error);
            return reservation;
        }
        lost.insert(path);
    }
}

void OutputReservations::release(const QString &path, Fate fate)
{
    if (!m_held.remove(path))
        return;
    const QString partial = PartialOutputName::of(path);
    const SystemFileName::Status written = SystemFileName::status(partial);
    const bool hasContent = written.isFile && !written.isLink && written.size > 0;
    if (fate == Fate::Complete || (fate == Fate::KeepPartial && hasContent)) {
        if (replaceFile(partial, path))
            return;
    }
    removeFile(partial, false);
    removeFile(path, true);
    // A lower number may be free again.
    m_nextNumber.clear();
}

void OutputReservations::removeLeftovers(const QString &folder)
{
    for (const SystemFileName::Entry &entry : SystemFileName::entries(folder)) {
        if (!entry.isFile)
            continue;
        const std::optional<QString> finalName = PartialOutputName::finalNameOf(entry.name);
        if (!finalName || !PartialOutputName::writerIsGone(entry.name))
            continue;
        const QDir dir(folder);
        removeFile(dir.filePath(entry.name), false);
        removeFile(dir.filePath(*finalName), true);
    }
}
