#pragma once

#include <QList>
#include <QObject>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

// Adds the media files of a folder tree one by one, with a pause between files in
// which the window stays usable, until the walk ends or the user stops it.
//
// The walk runs on the event loop: each step of a single-shot timer hands on one
// file and arms the pause before the next. It never runs an event loop of its own,
// so no click, encoder line or timer of the program is ever handled inside it.
class BatchIntake : public QObject
{
    Q_OBJECT

public:
    using AddFile = std::function<void(const QString &path)>;

    explicit BatchIntake(QObject *parent = nullptr);

    // Called once per file found, with the folder and the file's name joined.
    void setAddFile(AddFile addFile);
    // The pause after each file; 450 ms unless a test asks for less.
    void setPauseMs(int ms);

    // Clears StopAdding; called when a folder intake begins, before its folder dialog.
    // During a walk it takes effect when the walk ends.
    void prepare();
    // Starts a walk of folder, once per mask, in order; the files follow from the
    // event loop and walkFinished() tells the end. While it walks, adding() is true.
    // A folder chosen while a walk runs, or while a stopped one still waits out its
    // pause, is queued and walked right after it, with StopAdding cleared; the call
    // then returns false. True when this call starts the walk.
    bool addFolder(const QString &folder, const QStringList &masks);
    // A single file that keeps its place behind the folders queued before it:
    // handed on at once when nothing is walked, else when its turn comes.
    void addFileInTurn(const QString &path);
    // Files given together (a drop, a command line, a second copy), each in its
    // turn behind what is queued before them and each from a step of the event
    // loop of its own, without a pause: many files never hold the window. The
    // Stop button shows while more than one waits. walkFinished() follows.
    void addFilesInTurn(const QStringList &paths);
    // Stops the walk before its next file, drops what is queued behind it and
    // ends the adding state at once.
    void stop();

    // One walk of folder for one mask: the folder's own matching files, then each
    // visible subfolder in turn when descend is set. Started or queued as addFolder().
    void ScanFolder(const QString &folder, const QString &mask, bool descend);

    bool StopAdding() const { return m_stopAdding; }
    // True while the Stop button is to be shown.
    bool adding() const { return m_adding; }
    // True from the start of a walk until walkFinished().
    bool walking() const { return m_walking; }

signals:
    void addingChanged(bool adding);
    // A folder of the walk could not be read; its files and subfolders are left out.
    void folderSkipped(const QString &folder, const QString &reason);
    // The last walk has ended, walked to its end or stopped, and nothing waits.
    void walkFinished();

private:
    // A folder to walk for some masks, or a single file to hand on.
    struct Walk
    {
        QString path;
        QStringList masks;
        bool descend = true;
        bool singleFile = false;
    };

    // What one step of a walk did.
    enum class Progress {
        FileHandedOn,
        FolderEntered,
        WalkEnded
    };

    bool enqueue(const Walk &walk);
    void step();
    void begin(const Walk &walk);
    Progress walkOn();
    void enterFolder(const QString &folder);
    void clearWalk();
    void setAdding(bool adding);

    AddFile m_addFile;
    QTimer m_step;
    QList<Walk> m_queued;
    int m_pauseMs = 450;
    bool m_stopAdding = false;
    bool m_adding = false;
    bool m_walking = false;
    bool m_preparedDuringWalk = false;

    // The walk under way. The tree is walked once, depth first, for all masks
    // together: the files of the first mask are handed on as their folders are
    // entered, those of the other masks are kept and handed on, mask by mask,
    // once the tree has been walked, so that they arrive grouped by mask as if
    // each mask had a walk of its own. Each folder entered is a step of its own.
    Walk m_walk;
    QList<QRegularExpression> m_matchers;
    QList<QStringList> m_laterByMask; // index 0 unused: the first mask's files go to m_files
    qsizetype m_nextLaterMask = 0;
    QSet<QString> m_visited; // folder identities, so that a link loop is entered once
    QStringList m_folders;   // still to enter, the next one last
    QStringList m_files;     // to hand on next, in order
};
