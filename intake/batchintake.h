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

    bool enqueue(const Walk &walk);
    void step();
    void begin(const Walk &walk);
    bool handOnNextFile();
    void enterFolder(const QString &folder);
    void pushSubfolders();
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

    // The walk under way: its masks still to walk, and for the current mask the
    // folders still to enter (the next one last), the files of the folder entered
    // last still to hand on, and that folder when its subfolders are still to be
    // listed. A folder's subfolders are listed once its files are in, as they are
    // entered depth first.
    Walk m_walk;
    QStringList m_masksLeft;
    QRegularExpression m_matcher;
    QSet<QString> m_visited;
    QStringList m_folders;
    QStringList m_files;
    QString m_subfoldersOf;
};
