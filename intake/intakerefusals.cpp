/*
 * Gathers what an intake turned away and builds one translated message from it. Files and folders
 * are quoted for display as they are added and kept only up to ListedNames, beside a count of all
 * of them. Duplicates keep every raw path, since duplicates() hands them out, and are quoted only
 * in message(). Building the message empties nothing; that takes clear().
 */
#include "intake/intakerefusals.h"

#include "i18n/translate.h"
#include "shell/systemfilename.h"

namespace {
QString quoted(const QString &path)
{
    return QLatin1Char('"') + SystemFileName::forDisplay(path) + QLatin1Char('"');
}

// The listed names, then how many more there were.
QString namesBelow(const QString &heading, const QStringList &names, int count)
{
    // count is the full total, not the size of names: with 12 refused and 10 listed, the last line
    // tells of 2 more.
    QString text = heading;
    for (const QString &name : names)
        text += QLatin1Char('\r') + name;
    if (count > names.size())
        text += QLatin1Char('\r') + Translate(QStringLiteral("... and %1 more.")).arg(count - names.size());
    return text;
}
}

void IntakeRefusals::addFile(const QString &path)
{
    if (m_files.size() < ListedNames)
        m_files << quoted(path);
    ++m_fileCount;
}

void IntakeRefusals::addFolder(const QString &folder, const QString &reason)
{
    if (m_folders.size() < ListedNames)
        m_folders << quoted(folder) + QStringLiteral(" (") + reason + QLatin1Char(')');
    ++m_folderCount;
}

void IntakeRefusals::addNote(const QString &text)
{
    // A note said twice (two drops with a web address each) is read once.
    if (!m_notes.contains(text))
        m_notes << text;
}

void IntakeRefusals::addDuplicate(const QString &path)
{
    // The same file dropped twice is one file to add again.
    if (!m_duplicates.contains(path))
        m_duplicates << path;
}

void IntakeRefusals::append(const IntakeRefusals &other)
{
    for (const QString &path : other.m_duplicates)
        addDuplicate(path);
    for (const QString &note : other.m_notes)
        addNote(note);
    // Neither list exceeds ListedNames, so the room left is never negative, which mid() would take
    // as "all the rest". With 7 held and 5 coming, 3 names are taken while the count still rises
    // by 5.
    m_files += other.m_files.mid(0, ListedNames - m_files.size());
    m_fileCount += other.m_fileCount;
    m_folders += other.m_folders.mid(0, ListedNames - m_folders.size());
    m_folderCount += other.m_folderCount;
}

void IntakeRefusals::clear()
{
    *this = IntakeRefusals();
}

QString IntakeRefusals::message() const
{
    QStringList parts = m_notes;
    // A count of 1 means its name was stored too, so first() is valid.
    if (m_fileCount == 1) {
        parts << Translate(QStringLiteral("The following file is not a valid video or audio file:"))
                     + QLatin1Char('\r') + m_files.first();
    } else if (m_fileCount > 1) {
        parts << namesBelow(Translate(QStringLiteral("The following files are not valid video or audio files:")),
                            m_files, m_fileCount);
    }
    if (m_folderCount > 0) {
        parts << namesBelow(Translate(m_folderCount == 1 ? QStringLiteral("The following folder could not be read:")
                                                         : QStringLiteral("The following folders could not be read:")),
                            m_folders, m_folderCount);
    }
    if (!m_duplicates.isEmpty()) {
        // Only the names to be listed are quoted; the full number goes along as the count.
        QStringList names;
        for (const QString &path : m_duplicates.mid(0, ListedNames))
            names << quoted(path);
        parts << namesBelow(Translate(m_duplicates.size() == 1 ? QStringLiteral("The following file is already in the list:")
                                                               : QStringLiteral("The following files are already in the list:")),
                            names, int(m_duplicates.size()));
    }
    // A blank line parts the groups; with nothing gathered the text is empty.
    return parts.join(QStringLiteral("\r\r"));
}
