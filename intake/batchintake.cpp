#include "intake/batchintake.h"

#include "intake/waitwithmessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

BatchIntake::BatchIntake(QObject *parent)
    : QObject(parent)
{
}

void BatchIntake::setAddFile(AddFile addFile)
{
    m_addFile = std::move(addFile);
}

void BatchIntake::setPauseMs(int ms)
{
    m_pauseMs = ms;
}

void BatchIntake::prepare()
{
    if (!m_walking)
        m_stopAdding = false;
}

bool BatchIntake::addFolder(const QString &folder, const QStringList &masks)
{
    // A folder chosen from the event loop of a running walk would share its stop
    // flag and its Stop button; it waits for the running walk to end instead.
    if (m_walking) {
        m_queued.append(Walk{folder, masks});
        setAdding(true);
        return false;
    }
    m_walking = true;
    setAdding(true);
    for (Walk walk{folder, masks};;) {
        for (const QString &mask : walk.masks)
            ScanFolder(walk.folder, mask, true);
        if (m_queued.isEmpty())
            break;
        walk = m_queued.takeFirst();
        m_stopAdding = false;
        setAdding(true);
    }
    setAdding(false);
    m_walking = false;
    return true;
}

void BatchIntake::stop()
{
    m_stopAdding = true;
    m_queued.clear();
    setAdding(false);
}

void BatchIntake::ScanFolder(const QString &folder, const QString &mask, bool descend)
{
    QSet<QString> visited;
    scan(folder, mask, descend, visited);
}

void BatchIntake::scan(const QString &folder, const QString &mask, bool descend,
                       QSet<QString> &visited)
{
    if (m_stopAdding)
        return;
    // A link back up the tree would lead into the same folders forever; each
    // folder is walked once per mask, under whatever name it is reached.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || visited.contains(canonical))
        return;
    visited.insert(canonical);

    QString dir = folder;
    if (!dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QDir::separator()))
        dir += QDir::separator();

    // Masks match without regard to case, as they do on systems whose file names
    // ignore it: CLIP.MP4 is a video. Hidden files are included. Only regular files
    // (or links to them): a named pipe or a device is never handed on.
    // Sorting by name gives the same order on every file system.
    QDir::Filters fileFilter = QDir::Files | QDir::Hidden;
#ifdef Q_OS_WIN
    // Files with the system attribute count too; elsewhere "system" means pipes and devices.
    fileFilter |= QDir::System;
#endif
    const QDir listing(dir);
    const QFileInfoList files = listing.entryInfoList({mask}, fileFilter, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &file : files) {
        if (m_stopAdding)
            return;
        if (!file.isFile())
            continue;
        QCoreApplication::processEvents();
        if (m_addFile)
            m_addFile(dir + file.fileName());
        QCoreApplication::processEvents();
        WaitWithMessages(m_pauseMs);
    }

    if (!descend)
        return;
    // Hidden folders are not entered.
    const QStringList subfolders = listing.entryList(
        QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : subfolders) {
        if (m_stopAdding)
            return;
        scan(dir + name, mask, true, visited);
    }
}

void BatchIntake::setAdding(bool adding)
{
    if (m_adding == adding)
        return;
    m_adding = adding;
    emit addingChanged(adding);
}
