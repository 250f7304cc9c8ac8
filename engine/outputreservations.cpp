#include "engine/outputreservations.h"

#include "engine/outputpath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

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

    // Names that another program created between our look and our own creation.
    QSet<QString> lost;
    const auto isTaken = [this, &lost](const QString &path) {
        return m_held.contains(path) || lost.contains(path) || OutputPath::fileExists(path);
    };
    for (;;) {
        const QString path = OutputPath::freePath(folder, sourcePath, extension, &reservation.renamed, isTaken);
        QFile placeholder(path);
        if (placeholder.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            m_held.insert(path);
            reservation.path = path;
            return reservation;
        }
        // Something stands under that name now (a file, or a folder, which the
        // encoder could not write into either): try the next one.
        const QFileInfo standing(path);
        if (!standing.exists() && !standing.isSymLink()) {
            reservation.error = QStringLiteral("cannot create %1: %2").arg(path, placeholder.errorString());
            return reservation;
        }
        lost.insert(path);
    }
}

void OutputReservations::release(const QString &path, bool discard)
{
    if (!m_held.remove(path))
        return;
    const QFileInfo file(path);
    if (file.isFile() && !file.isSymLink() && (discard || file.size() == 0))
        QFile::remove(path);
}
