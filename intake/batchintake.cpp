#include "intake/batchintake.h"

#include "shell/systemfilename.h"

#include <QDir>
#include <utility>

BatchIntake::BatchIntake(QObject *parent)
    : QObject(parent)
{
    m_step.setSingleShot(true);
    // A coarse timer may end the pause up to a twentieth early.
    m_step.setTimerType(Qt::PreciseTimer);
    connect(&m_step, &QTimer::timeout, this, &BatchIntake::step);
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
    // During a walk the new intake's folder is queued behind it and walked with
    // StopAdding cleared then; should the walk end first (while the folder dialog
    // is open), the flag is cleared as it ends.
    if (m_walking)
        m_preparedDuringWalk = true;
    else
        m_stopAdding = false;
}

bool BatchIntake::addFolder(const QString &folder, const QStringList &masks)
{
    return enqueue(Walk{folder, masks, true});
}

void BatchIntake::ScanFolder(const QString &folder, const QString &mask, bool descend)
{
    enqueue(Walk{folder, {mask}, descend});
}

void BatchIntake::addFileInTurn(const QString &path)
{
    if (m_walking)
        m_queued.append(Walk{path, {}, false, true});
    else if (m_addFile)
        m_addFile(path);
}

void BatchIntake::addFilesInTurn(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    for (const QString &path : paths)
        m_queued.append(Walk{path, {}, false, true});
    if (m_walking || paths.size() > 1)
        setAdding(true);
    if (!m_walking) {
        m_walking = true;
        m_step.start(0);
    }
}

bool BatchIntake::enqueue(const Walk &walk)
{
    // A folder chosen while a walk runs would share its stop flag and its Stop
    // button; it waits for the running walk to end instead.
    if (m_walking) {
        m_queued.append(walk);
        setAdding(true);
        return false;
    }
    m_walking = true;
    setAdding(true);
    begin(walk);
    m_step.start(0);
    return true;
}

void BatchIntake::stop()
{
    // The pause under way runs out before the walk ends: a folder chosen in it is
    // queued and walked next, as one chosen during the walk is.
    m_stopAdding = true;
    m_queued.clear();
    setAdding(false);
}

void BatchIntake::step()
{
    for (;;) {
        switch (walkOn()) {
        case Progress::FileHandedOn:
            m_step.start(m_pauseMs);
            return;
        case Progress::FolderEntered:
            // Back to the event loop after every folder, also one without a single
            // matching file: a deep or wide tree never holds it.
            m_step.start(0);
            return;
        case Progress::WalkEnded:
            break;
        }
        if (m_queued.isEmpty())
            break;
        const Walk next = m_queued.takeFirst();
        m_stopAdding = false;
        if (next.singleFile) {
            // A single file has no pause of its own, as one from "Add Video" has none.
            clearWalk();
            if (m_addFile)
                m_addFile(next.path);
            if (!m_queued.isEmpty()) {
                m_step.start(0);
                return;
            }
            continue;
        }
        setAdding(true);
        begin(next);
    }
    clearWalk();
    if (std::exchange(m_preparedDuringWalk, false))
        m_stopAdding = false;
    m_walking = false;
    setAdding(false);
    emit walkFinished();
}

void BatchIntake::begin(const Walk &walk)
{
    clearWalk();
    m_walk = walk;
    // Masks match without regard to case, as they do on systems whose file names
    // ignore it: CLIP.MP4 is a video.
    for (const QString &mask : walk.masks) {
        m_matchers << QRegularExpression(QRegularExpression::wildcardToRegularExpression(mask),
                                         QRegularExpression::CaseInsensitiveOption);
    }
    m_laterByMask.resize(m_matchers.size());
    m_nextLaterMask = 1;
    if (!m_matchers.isEmpty())
        m_folders = QStringList{walk.path};
}

BatchIntake::Progress BatchIntake::walkOn()
{
    while (!m_stopAdding) {
        if (!m_files.isEmpty()) {
            const QString path = m_files.takeFirst();
            if (m_addFile)
                m_addFile(path);
            return Progress::FileHandedOn;
        }
        if (!m_folders.isEmpty()) {
            enterFolder(m_folders.takeLast());
            if (m_files.isEmpty())
                return Progress::FolderEntered;
            continue;
        }
        if (m_nextLaterMask >= m_laterByMask.size())
            break;
        m_files = std::exchange(m_laterByMask[m_nextLaterMask++], QStringList());
    }
    return Progress::WalkEnded;
}

void BatchIntake::enterFolder(const QString &folder)
{
    QString dir = folder;
    if (!dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QDir::separator()))
        dir += QDir::separator();

    const SystemFileName::Listing listing = SystemFileName::list(dir);
    if (listing.identity.isEmpty()) {
        emit folderSkipped(SystemFileName::forDisplay(folder), listing.error);
        return;
    }
    // A link back up the tree would lead into the same folders forever; each
    // folder is walked once, under whatever name it is reached first.
    if (m_visited.contains(listing.identity))
        return;
    m_visited.insert(listing.identity);
    if (!listing.error.isEmpty())
        emit folderSkipped(SystemFileName::forDisplay(folder), listing.error);

    // Hidden files are included. Only regular files (or links to them): a named
    // pipe or a device is never handed on. Names are listed as the system holds
    // them, also those that are not valid UTF-8. Sorting by name gives the same
    // order on every file system.
    for (const SystemFileName::Entry &entry : listing.entries) {
        if (!entry.isFile)
            continue;
        // The pattern matcher takes only well-formed text, so kept bytes are matched as U+FFFD.
        const QString shown = SystemFileName::forDisplay(entry.name);
        for (qsizetype mask = 0; mask < m_matchers.size(); ++mask) {
            if (m_matchers.at(mask).match(shown).hasMatch())
                (mask == 0 ? m_files : m_laterByMask[mask]) << dir + entry.name;
        }
    }
    if (!m_walk.descend)
        return;
    // Hidden folders are not entered. The stack takes the subfolders last first,
    // so that they are entered in the order listed, each with its whole tree
    // before the next one.
    for (auto entry = listing.entries.crbegin(); entry != listing.entries.crend(); ++entry) {
        if (entry->isDir && !entry->isHidden)
            m_folders << dir + entry->name;
    }
}

void BatchIntake::clearWalk()
{
    m_walk = Walk{};
    m_matchers.clear();
    m_laterByMask.clear();
    m_nextLaterMask = 0;
    m_visited.clear();
    m_folders.clear();
    m_files.clear();
}

void BatchIntake::setAdding(bool adding)
{
    if (m_adding == adding)
        return;
    m_adding = adding;
    emit addingChanged(adding);
}
