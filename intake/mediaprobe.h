#pragma once

#include "encoder/jobqueue.h"

#include <QImage>
#include <QObject>

class EntryRows;
class ProbeJob;
struct Tconv_video;

// Runs the encoder once per added file to read its details and take its
// thumbnail, and writes the result into the file's slide. Probes start at once
// up to a bound; more wait their turn, so a folder of thousands of files does
// not start thousands of encoders (and run out of file handles) at one time.
class MediaProbe : public QObject
{
    Q_OBJECT

public:
    explicit MediaProbe(EntryRows &rows, QObject *parent = nullptr);
    ~MediaProbe() override;

    void start(const Tconv_video &entry);
    void setMaxRunning(int count) { m_queue.setPlaces(count); }
    int running() const { return m_queue.runningCount(); }
    int waiting() const { return m_queue.waitingCount(); }

signals:
    void probeFinished(const QString &videoId);

private:
    void finish(ProbeJob *probe);

    EntryRows &m_rows;
    QImage m_defaultPicture;
    JobQueue m_queue;
};
