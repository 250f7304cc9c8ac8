#pragma once

#include <QImage>
#include <QObject>
#include <deque>

class TVideoInfoProc;
class EntryRows;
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
    void setMaxRunning(int count) { m_maxRunning = qMax(1, count); }
    int running() const { return m_running; }
    int waiting() const { return int(m_waiting.size()); }

signals:
    void probeFinished(const QString &videoId);

private:
    void launchWaiting();
    void launch(TVideoInfoProc *probe);
    void finish(TVideoInfoProc *probe);

    EntryRows &m_rows;
    QImage m_defaultPicture;
    std::deque<TVideoInfoProc *> m_waiting;
    int m_running = 0;
    int m_maxRunning;
};
