#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

// Adds the media files of a folder tree one by one, with a pause between files in
// which the window stays usable, until the walk ends or the user stops it.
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
    void prepare();
    // Walks folder once per mask, in order. While it walks, adding() is true.
    // A folder chosen while a walk runs, or while a stopped one is still unwinding,
    // is queued and walked right after it, with StopAdding cleared; the call then
    // returns false at once. True when this call did the walking.
    bool addFolder(const QString &folder, const QStringList &masks);
    // Stops the walk before its next file, drops the folders queued behind it and
    // ends the adding state at once.
    void stop();

    // One walk of folder for one mask: the folder's own matching files, then each
    // visible subfolder in turn when descend is set.
    void ScanFolder(const QString &folder, const QString &mask, bool descend);

    bool StopAdding() const { return m_stopAdding; }
    // True while the Stop button is to be shown.
    bool adding() const { return m_adding; }

signals:
    void addingChanged(bool adding);

private:
    struct Walk
    {
        QString folder;
        QStringList masks;
    };

    void scan(const QString &folder, const QString &mask, bool descend, QSet<QString> &visited);
    void setAdding(bool adding);

    AddFile m_addFile;
    QList<Walk> m_queued;
    int m_pauseMs = 450;
    bool m_stopAdding = false;
    bool m_adding = false;
    bool m_walking = false;
};
