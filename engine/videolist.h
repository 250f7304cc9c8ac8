#pragma once

#include "engine/probedsource.h"
#include "engine/rowstate.h"

#include <QImage>
#include <QString>
#include <deque>
#include <optional>

// One added file: everything about it, from what a conversion needs to what its
// slide shows. Only EntryRows writes it; everyone else gets it as const and hears of
// each change from EntryRows' signals.
struct Tconv_video
{
    QString VideoID;
    QString FileName;
    QString SourcePath;
    // The output of the latest attempt; empty until one has reserved its name.
    QString OutputPath;
    QString SourceExt;
    qint64 FileSize = 0;

    RowState State = RowState::Probing;
    // Stopped because the run that converted it ended, not by the user: the file is
    // still to do, and the overall bar counts it so until it is queued again.
    bool CameBackStopped = false;
    // The bar: 0 to 100.
    int Percent = 0;
    // The latest estimate shown, in seconds; -1 while none has been.
    qint64 RemainingSeconds = -1;
    // Why the last attempt failed; empty unless it failed.
    QString FailureReason;
    // The probe's details line; none until the probe has ended.
    std::optional<QString> Details;
    // What the probe found that a conversion acts on; empty until it has ended.
    ProbedSource Probed;
    QImage Thumbnail;
    // The action picture the probe hands over with its details.
    QImage ActionPicture;
};

// The entries of every file added during the run. Entries are appended and never
// removed or reordered, so a VideoID always finds its entry, even after its slide
// is gone; the order the user sees is EntryRows'.
class VideoList
{
public:
    // Makes the entry of a newly added file and hands out the next VideoID.
    Tconv_video &createEntry(const QString &sourcePath);

    int GetListIndexbyVideoID(const QString &videoId) const;
    Tconv_video &at(int index) { return m_entries.at(size_t(index)); }
    const Tconv_video &at(int index) const { return m_entries.at(size_t(index)); }
    // The entry of videoId, or nullptr.
    Tconv_video *find(const QString &videoId);
    const Tconv_video *find(const QString &videoId) const;
    int size() const { return int(m_entries.size()); }

    int NextVideoID() const { return m_nextVideoID; }

    // The extension after the last dot of the file name, without the dot.
    static QString SourceExtOf(const QString &fileName);

private:
    // A deque keeps references to entries valid while new ones are appended.
    std::deque<Tconv_video> m_entries;
    int m_nextVideoID = 1;
};
