#pragma once

#include "engine/segmentmanifest.h"

#include <QString>

#include <functional>
#include <optional>
#include <sys/types.h>

// Where one conversion writes until its output is whole: a folder of its own beside
// the output (so the final rename stays on one file system), made with mkdtemp, mode
// 0700, so that in a folder other users may write to nobody can plant a link, a
// device or a file of theirs at the name the encoder writes, or predict it.
//
//   out/.orvanta-partial-Ab3xZ9/writer.lock   held with flock while the writer lives
//   out/.orvanta-partial-Ab3xZ9/clip.mp4      the encoder's output
//
// The lock file is the folder's marker: it names the placeholder that reserves the
// output's final name, with its device and inode, so that a later run can tell what
// a writer that died had made, and remove that, and nothing else. A lock still held
// means the writer is alive, wherever it runs: another machine sharing the folder,
// another pid namespace.
class PartialFolder
{
public:
    // A file's identity, whatever its name.
    struct FileId
    {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const FileId &) const = default;
    };

    PartialFolder() = default;
    PartialFolder(PartialFolder &&other) noexcept;
    PartialFolder &operator=(PartialFolder &&other) noexcept;
    PartialFolder(const PartialFolder &) = delete;
    PartialFolder &operator=(const PartialFolder &) = delete;
    // Lets the lock go; the folder stays (remove() takes it away).
    ~PartialFolder();

    // Makes the folder in outputFolder and the empty output file in it, named
    // fileName, created exclusively and never through a link. placeholder is the
    // file that holds the output's final name; when placeholderStays, a cleanup
    // after this writer's death leaves it (a planned task's name outlives its
    // attempts). On failure, error says why.
    static std::optional<PartialFolder> create(const QString &outputFolder, const QString &fileName,
                                               const FileId &placeholder, QString *error,
                                               bool placeholderStays = false);

    QString path() const { return m_path; }
    QString outputPath() const;
    FileId placeholder() const { return m_placeholder; }

    // The folder holds a finished output that could not take its name: no cleanup
    // may remove it, also after this run.
    void markKept();
    // Removes the folder with what is in it.
    void remove();
    // Lets the folder go without removing it, for a later run to go on from what it
    // holds; the file the encoder wrote goes.
    void leave();

    // Removes the folders of writers that are gone from outputFolder, with the
    // empty placeholders they made (unless made to stay). Only folders of this user that carry the marker
    // and whose lock nobody holds are touched; everything else stays. A folder that
    // holds finished segments (SegmentManifest) stays until its manifest is
    // keepResumableSeconds old; its placeholder goes at once all the same.
    static void removeLeftovers(const QString &outputFolder, qint64 keepResumableSeconds = 0);

    // What a later run makes of the segments a writer that is gone left.
    enum class Claim {
        Leave,  // another conversion's
        Take,   // this conversion's: its finished pieces move here
        Remove, // this conversion's of a source that has changed since: of no use
    };
    // Looks in outputFolder for the folders of writers that are gone holding
    // segments, asks claim() of each, moves the finished pieces of the first one
    // taken into this folder and removes it, and removes those of no use. The
    // manifest taken, with the pieces moved; nothing when there is none.
    std::optional<SegmentManifest> takeOverSegments(const QString &outputFolder,
                                                    const std::function<Claim(const SegmentManifest &)> &claim);

    // The identity of what stands at path, the name itself (a link is not followed).
    static std::optional<FileId> idOf(const QString &path);

    // Inline, so that constants of other files made from it are made after it.
    inline static const QString Prefix = QStringLiteral(".orvanta-partial-");

private:
    QString m_path;
    QString m_fileName;
    FileId m_placeholder;
    int m_lock = -1;
};
