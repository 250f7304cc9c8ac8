/*
 * Keeps the slides' list in a JSON file and brings it back. read parses the file or sets it aside,
 * and restoreState maps a saved state onto a newly added row. After startSaving, signals from the
 * rows lead to saveLater, which gathers changes behind one single-shot timer until saveNow writes
 * the whole list. Reading has to come before startSaving, since that schedules a save which
 * replaces the file with the rows as they then stand.
 */
#include "engine/savedentrylist.h"

#include "shell/regularfile.h"

#include "engine/entryrows.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// The words the file holds for the states; the enum's order is no file format.
const QList<QPair<RowState, QString>> &stateWords()
{
    // Each RowState needs a word here: a state without one would be saved as an empty string,
    // which stateOf does not find, and parse would then refuse the whole file. Changing a word
    // makes files that hold the old one unreadable in the same way.
    static const QList<QPair<RowState, QString>> words{
        {RowState::Probing, QStringLiteral("probing")},
        {RowState::Ready, QStringLiteral("ready")},
        {RowState::Waiting, QStringLiteral("waiting")},
        {RowState::Starting, QStringLiteral("starting")},
        {RowState::Running, QStringLiteral("running")},
        {RowState::Done, QStringLiteral("done")},
        {RowState::Failed, QStringLiteral("failed")},
        {RowState::Stopped, QStringLiteral("stopped")},
    };
    return words;
}

QString wordOf(RowState state)
{
    for (const auto &[known, word] : stateWords()) {
        if (known == state)
            return word;
    }
    return {};
}

std::optional<RowState> stateOf(const QString &word)
{
    for (const auto &[state, known] : stateWords()) {
        if (known == word)
            return state;
    }
    return std::nullopt;
}

// The list of a well-formed file; nothing when any part of it makes no sense.
std::optional<QList<SavedEntryList::Entry>> parse(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue entries = document.object().value(QStringLiteral("entries"));
    if (!entries.isArray())
        return std::nullopt;
    QList<SavedEntryList::Entry> list;
    // A value that is no object, or lacks a key, yields empty strings here, so a missing state or
    // source fails the check below and refuses the whole list. Output and reason may be missing,
    // as saveNow leaves them out when empty.
    for (const QJsonValue value : entries.toArray()) {
        const QJsonObject object = value.toObject();
        const std::optional<RowState> state = stateOf(object.value(QStringLiteral("state")).toString());
        const QString source = object.value(QStringLiteral("source")).toString();
        if (!state || source.isEmpty())
            return std::nullopt;
        list.append({source, *state, object.value(QStringLiteral("output")).toString(),
                     object.value(QStringLiteral("reason")).toString()});
    }
    // An empty array gives an empty list rather than nothing, so read does not set aside the file
    // of a list that was emptied.
    return list;
}
}

SavedEntryList::SavedEntryList(EntryRows &rows, const QString &path, QObject *parent)
    : QObject(parent)
    , m_rows(rows)
    , m_path(path)
{
    m_saveTimer.setSingleShot(true);
    connect(&m_saveTimer, &QTimer::timeout, this, [this] {
        if (m_savePending)
            saveNow();
    });
}

QList<SavedEntryList::Entry> SavedEntryList::read(QString *problem) const
{
    QFile file(m_path);
    if (!file.exists())
        return {};
    std::optional<QList<Entry>> list;
    // Only a regular file is opened, as opening a pipe could block. At most 64 MiB are read; a
    // longer file is cut off there, no longer parses and is set aside like a damaged one.
    if (QFileInfo(m_path).isFile() && file.open(QIODevice::ReadOnly))
        list = parse(file.read(64 * 1024 * 1024));
    if (list)
        return *list;

    // Kept aside, never deleted: it may be all that is left of someone's list.
    const QString aside = m_path + QStringLiteral(".damaged-")
                          + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    file.close();
    // QFile::rename does not overwrite: if the name is already taken it fails, the file stays
    // where it is, and problem names no copy.
    const bool kept = QFile::rename(m_path, aside);
    if (problem) {
        *problem = kept ? QStringLiteral("the saved list %1 could not be read; it was kept as %2").arg(m_path, aside)
                        : QStringLiteral("the saved list %1 could not be read").arg(m_path);
    }
    return {};
}

void SavedEntryList::restoreState(EntryRows &rows, const QString &videoId, const Entry &saved)
{
    switch (saved.state) {
    case RowState::Probing:
    case RowState::Ready:
        break;
    case RowState::Done: {
        const QFileInfo output(saved.output);
        // With its output gone or empty, the entry keeps the state it was added with, so it is not
        // shown as done with nothing to play.
        if (saved.output.isEmpty() || !output.isFile() || output.size() == 0)
            break;
        rows.markOutput(videoId, saved.output);
        rows.markEnded(videoId, Ending::Done);
        break;
    }
    case RowState::Failed:
        rows.markEnded(videoId, Ending::Failed, saved.failureReason);
        break;
    case RowState::Waiting:
    case RowState::Starting:
    case RowState::Running:
    case RowState::Stopped:
        rows.markCameBackStopped(videoId);
        break;
    }
}

void SavedEntryList::startSaving()
{
    // A second call would connect every signal twice.
    if (m_saving)
        return;
    m_saving = true;
    const auto save = [this] { saveLater(); };
    connect(&m_rows, &EntryRows::added, this, save);
    connect(&m_rows, &EntryRows::removed, this, save);
    connect(&m_rows, &EntryRows::moved, this, save);
    connect(&m_rows, &EntryRows::cleared, this, save);
    // Progress alone causes no save.
    connect(&m_rows, &EntryRows::changed, this, [this](const QString &, RowState before, RowState after) {
        if (before != after)
            saveLater();
    });
    saveLater();
}

void SavedEntryList::saveLater()
{
    // The first change starts the timer and later ones leave it alone, so a steady stream of
    // changes cannot keep putting the save off.
    if (std::exchange(m_savePending, true))
        return;
    // A timer of no delay runs once the current event is over.
    const qint64 sinceSave = m_sinceSave.isValid() ? m_sinceSave.elapsed() : m_minimumIntervalMs;
    // With an interval of 1000 ms and the last save 300 ms ago, the timer waits 700 ms; before any
    // save, or after a longer pause, it waits 0.
    m_saveTimer.start(int(std::max<qint64>(0, m_minimumIntervalMs - sinceSave)));
}

bool SavedEntryList::saveNow()
{
    // Clearing the flag and the timer first lets a direct call take the place of a scheduled save.
    // The interval restarts here as well, so it counts from the last attempt, even one whose write
    // fails.
    m_savePending = false;
    m_saveTimer.stop();
    m_sinceSave.start();
    QJsonArray entries;
    for (int row = 0; row < m_rows.count(); ++row) {
        const Tconv_video *entry = m_rows.entry(m_rows.videoIdAt(row));
        QJsonObject object{{QStringLiteral("source"), entry->SourcePath},
                           {QStringLiteral("state"), wordOf(entry->State)}};
        if (!entry->OutputPath.isEmpty())
            object.insert(QStringLiteral("output"), entry->OutputPath);
        if (!entry->FailureReason.isEmpty())
            object.insert(QStringLiteral("reason"), entry->FailureReason);
        entries.append(object);
    }
    QString error;
    return RegularFile::replace(
        m_path, QJsonDocument(QJsonObject{{QStringLiteral("entries"), entries}}).toJson(QJsonDocument::Indented),
        &error);
}
