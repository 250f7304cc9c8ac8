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
        if (handOnNextFile()) {
            m_step.start(m_pauseMs);
            return;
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
    m_masksLeft = walk.masks;
}

bool BatchIntake::handOnNextFile()
{
    while (!m_stopAdding) {
        if (!m_files.isEmpty()) {
            const QString path = m_files.takeFirst();
            if (m_addFile)
                m_addFile(path);
            return true;
        }
        if (!m_subfoldersOf.isEmpty()) {
            pushSubfolders();
        } else if (!m_folders.isEmpty()) {
            enterFolder(m_folders.takeLast());
        } else if (!m_masksLeft.isEmpty()) {
            // Each mask is a walk of the whole tree of its own. Masks match without
            // regard to case, as they do on systems whose file names ignore it:
            // CLIP.MP4 is a video.
            m_matcher = QRegularExpression(QRegularExpression::wildcardToRegularExpression(m_masksLeft.takeFirst()),
                                           QRegularExpression::CaseInsensitiveOption);
            m_visited.clear();
            m_folders = QStringList{m_walk.path};
        } else {
            return false;
        }
    }
    return false;
}

void BatchIntake::enterFolder(const QString &folder)
{
    // A link back up the tree would lead into the same folders forever; each
    // folder is walked once per mask, under whatever name it is reached.
    const QString canonical = SystemFileName::canonicalPath(folder);
    if (canonical.isEmpty() || m_visited.contains(canonical))
        return;
    m_visited.insert(canonical);

    QString dir = folder;
    if (!dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QDir::separator()))
        dir += QDir::separator();

    // Hidden files are included. Only regular files (or links to them): a named
    // pipe or a device is never handed on. Names are listed as the system holds
    // them, also those that are not valid UTF-8. Sorting by name gives the same
    // order on every file system.
    for (const SystemFileName::Entry &file : SystemFileName::entries(dir)) {
        // The pattern matcher takes only well-formed text, so kept bytes are matched as U+FFFD.
        if (file.isFile && m_matcher.match(SystemFileName::forDisplay(file.name)).hasMatch())
            m_files << dir + file.name;
    }
    if (m_walk.descend)
        m_subfoldersOf = dir;
}

void BatchIntake::pushSubfolders()
{
    // Hidden folders are not entered. The stack takes the subfolders last first,
    // so that they are entered in the order listed, each with its whole tree
    // before the next one.
    const QString dir = std::exchange(m_subfoldersOf, QString());
    const QList<SystemFileName::Entry> entries = SystemFileName::entries(dir);
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
        if (entry->isDir && !entry->isHidden)
            m_folders << dir + entry->name;
    }
}

void BatchIntake::clearWalk()
{
    m_walk = Walk{};
    m_masksLeft.clear();
    m_visited.clear();
    m_folders.clear();
    m_files.clear();
    m_subfoldersOf.clear();
}

void BatchIntake::setAdding(bool adding)
{
    if (m_adding == adding)
        return;
    m_adding = adding;
    emit addingChanged(adding);
}
