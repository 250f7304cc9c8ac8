#pragma once

#include "cli/batchfile.h"
#include "intake/batchintake.h"

#include "engine/rowstate.h"

#include <QHash>
#include <QSet>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class ConversionEngine;
class Desktop;
struct ConversionRequest;

// Drives the conversion engine for one command-line run: adds the named files and
// the media files of the named folders, converts them all with one profile, and
// follows each file through the engine's entry changes until every one has ended.
class BatchConverter : public QObject
{
    Q_OBJECT

public:
    BatchConverter(ConversionEngine &engine, Desktop &desktop, const ConversionRequest &request,
                   QObject *parent = nullptr);

    // Adds every source, then converts; finished() follows, also when nothing could be added.
    void start();
    // Adds every source in the order given, a folder by walking it to its end on the
    // event loop; sourcesAdded() follows. A file named or found twice (by its
    // canonical path) is added once.
    void addSources();
    // addSources() on an event loop of its own, for a caller that has none running:
    // returns once sourcesAdded() came.
    void addSourcesAndWait();
    // Stops every running conversion and starts no more; later calls do nothing.
    void interrupt(int signalNumber);

    const std::vector<BatchFile> &files() const { return m_files; }
    int count(const std::function<bool(const BatchFile &)> &which) const;
    int count(Ending ending) const;
    // Its encoder is starting or running, as the engine has its entry.
    bool converting(const BatchFile &file) const;
    // Folders of the walks that could not be read; each has been told with a "Skipped:" line.
    int foldersSkipped() const { return m_foldersSkipped; }
    // 0 every file done, 1 any failed or skipped (a folder too) or none done, 128 + the signal
    // after an interrupt.
    int exitCode() const;
    bool interrupted() const { return m_interruptSignal != 0; }
    bool isFinished() const { return m_finished; }

signals:
    // Every source is in, or an interrupt stopped the adding.
    void sourcesAdded();
    void fileStarted(int index);
    void fileProgressed(int index);
    void fileEnded(int index);
    void finished();

private:
    void addNextSources();
    void convertAdded();
    // subfolder: where under the output folder its output goes, when trees are kept.
    void addFile(const QString &path, const QString &subfolder = {});
    void addFoundFile(const QString &path);
    void entryChangedState(const QString &videoId, RowState before, RowState after);
    void endUnstarted();
    void finishIfAllEnded();

    ConversionEngine &m_engine;
    Desktop &m_desktop;
    BatchIntake m_intake;
    QStringList m_sources;
    qsizetype m_nextSource = 0;
    QString m_outputFolder;
    // The output folder while the walk is in a folder that holds it, else empty.
    QString m_skippedFolder;
    // The folder being walked, whose tree the outputs mirror; empty unless asked for.
    QString m_treeRoot;
    bool m_keepTree = false;
    QHash<QString, QString> m_reservedOutputs;
    QSet<QString> m_canonicalPaths;
    std::vector<BatchFile> m_files;
    QHash<QString, int> m_indexByVideoId;
    int m_interruptSignal = 0;
    int m_foldersSkipped = 0;
    bool m_converting = false;
    bool m_stopping = false;
    bool m_finished = false;
};
