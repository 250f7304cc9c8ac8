/*
 * Owns the entries and finds them by VideoID, computing the position from the id instead of
 * searching, which holds as long as createEntry() alone appends.
 */
#include "engine/videolist.h"

#include "shell/texthelpers.h"

#include <QFileInfo>

Tconv_video &VideoList::createEntry(const QString &sourcePath)
{
    const QString fileName = QFileInfo(sourcePath).fileName();

    Tconv_video entry;
    entry.VideoID = QString::number(m_nextVideoID);
    entry.FileName = fileName;
    entry.SourcePath = sourcePath;
    // A size that cannot be read is stored as 0, and the entry is created all the same.
    entry.FileSize = ReadFileSize(sourcePath).value_or(0);
    entry.SourceExt = SourceExtOf(fileName);
    m_entries.push_back(entry);
    // Counted up once per appended entry, which keeps id and position in step.
    ++m_nextVideoID;
    return m_entries.back();
}

int VideoList::GetListIndexbyVideoID(const QString &videoId) const
{
    // VideoIDs are handed out as 1, 2, 3... and entries are never removed,
    // so the entry of an id stands at id - 1; the comparison keeps it exact.
    bool isNumber = false;
    const int index = videoId.toInt(&isNumber) - 1;
    if (isNumber && index >= 0 && index < size() && m_entries[size_t(index)].VideoID == videoId)
        return index;
    return -1;
}

Tconv_video *VideoList::find(const QString &videoId)
{
    const int index = GetListIndexbyVideoID(videoId);
    return index < 0 ? nullptr : &m_entries[size_t(index)];
}

const Tconv_video *VideoList::find(const QString &videoId) const
{
    const int index = GetListIndexbyVideoID(videoId);
    return index < 0 ? nullptr : &m_entries[size_t(index)];
}

QString VideoList::SourceExtOf(const QString &fileName)
{
    // Only the last dot counts: "a.tar.gz" gives "gz", while "name." and "name" both give an empty
    // string. Upper and lower case stay as they are.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}
