#pragma once

#include <QString>
#include <deque>

class TConverterProc;
class EntryRows;

// One added file: what a conversion needs. Its visible state lives in its grid row.
struct Tconv_video
{
    QString VideoID;
    QString FileName;
    QString SourcePath;
    QString OutputPath;
    QString SourceExt;
    qint64 FileSize = 0;
    TConverterProc *Converter = nullptr;
};

// The entries of every file added during the run. Entries are appended and never
// removed or reordered, so a VideoID always finds its entry, even after its row is gone.
class VideoList
{
public:
    // Makes the row and the entry of a newly added file and hands out the next VideoID.
    Tconv_video &createEntry(EntryRows &rows, const QString &sourcePath);

    int GetListIndexbyVideoID(const QString &videoId) const;
    Tconv_video &at(int index) { return m_entries.at(size_t(index)); }
    const Tconv_video &at(int index) const { return m_entries.at(size_t(index)); }
    // The entry of videoId, or nullptr.
    Tconv_video *find(const QString &videoId);
    int size() const { return int(m_entries.size()); }

    int NextVideoID() const { return m_nextVideoID; }

    // The extension after the last dot of the file name, without the dot.
    static QString SourceExtOf(const QString &fileName);

private:
    // A deque keeps references to entries valid while new ones are appended.
    std::deque<Tconv_video> m_entries;
    int m_nextVideoID = 1;
};
