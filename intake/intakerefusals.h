#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What one intake (a drop, a hand-over from a second copy, a folder walk) could
// not take: files that are no media file, folders that could not be read, and
// notes of its own. They are gathered while the intake runs and told once at its
// end, in one message, rather than in a box per file.
class IntakeRefusals
{
public:
    // At most this many names of each kind are listed; the rest are counted.
    static constexpr int ListedNames = 10;

    void addFile(const QString &path);
    void addFolder(const QString &folder, const QString &reason);
    void addNote(const QString &text);
    // A file that a slide already shows; it was not added again.
    void addDuplicate(const QString &path);
    // Takes over what other holds, after what is held here.
    void append(const IntakeRefusals &other);
    void clear();

    bool isEmpty() const
    {
        return m_fileCount == 0 && m_folderCount == 0 && m_notes.isEmpty() && m_duplicates.isEmpty();
    }
    // Every file left out as already listed, in the order they came.
    const QStringList &duplicates() const { return m_duplicates; }
    int fileCount() const { return m_fileCount; }
    int folderCount() const { return m_folderCount; }

    // The message, lines separated by '\r' as every message of the program: a
    // single file's is the message shown for one rejected file.
    QString message() const;

private:
    QStringList m_notes;
    QStringList m_files; // the first ListedNames, as shown
    int m_fileCount = 0;
    QStringList m_folders; // the first ListedNames, with their reasons, as shown
    int m_folderCount = 0;
    QStringList m_duplicates;
};
