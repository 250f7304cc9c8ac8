#pragma once

#include "encoder/encoderend.h"
#include "engine/packetreader.h"
#include "engine/readbackreport.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>

class EncoderProcess;

// Reads a finished conversion's output back, within a time limit, and says whether
// it holds anything to play. The encoder's exit code alone cannot say so: it can
// end well having written a container without a single packet in it.
//
// Two readers give the same findings and verdicts. The output is read in this
// process first (PacketReader, on a worker thread): for a short file, starting the
// encoder program again costs far more than the reading. Where the library cannot
// open a container the encoder wrote, the encoder that wrote it reads it (no shell),
// and its console is read (ReadBackReport): no other tool's idea of the format
// counts.
class OutputCheck : public QObject
{
    Q_OBJECT

public:
    enum class Reader {
        InProcessFirst, // the library, and the encoder where the library cannot open it
        Encoder         // the encoder alone
    };

    explicit OutputCheck(QObject *parent = nullptr);
    ~OutputCheck() override;

    // Without a limit set, the limit grows with the output's size.
    void setTimeLimitMs(int ms) { m_timeLimitMs = ms; }
    void setReader(Reader reader) { m_reader = reader; }

    // Starts the read-back; finished() follows once, later, also when the encoder
    // cannot be started. encoder: the program that wrote the output. outputPath:
    // absolute. sourceSeconds: the source's duration, 0 when it told none.
    void start(const QString &encoder, const QString &outputPath, const QString &workingDirectory,
               double sourceSeconds);
    // Ends the read-back at once; finished() then follows with a failure.
    void cancel();

    static int timeLimitMsFor(qint64 outputBytes);

signals:
    // failure: empty when the output holds audio or video to play.
    void finished(const QString &failure);

private:
    void readInProcess();
    void inProcessRead();
    void readThroughEncoder();
    void readBackEnded(const EncoderEnd &end);
    void finish(const QString &failure);
    QString tookTooLong() const;

    Reader m_reader = Reader::InProcessFirst;
    QString m_encoder;
    QString m_outputPath;
    QString m_workingDirectory;
    EncoderProcess *m_encoderRun = nullptr;
    ReadBackReport m_report;
    QFutureWatcher<PacketReader::Reading> m_inProcess;
    // Shared with the worker, which may outlive this object by the moment it
    // takes to see the flag.
    std::shared_ptr<std::atomic<bool>> m_cancelled = std::make_shared<std::atomic<bool>>(false);
    QTimer m_timeLimit;
    QElapsedTimer m_clock;
    int m_timeLimitMs = 0;
    int m_limitMs = 0;
    double m_sourceSeconds = 0;
    QString m_endedEarly; // why the read-back was ended before its own end
    bool m_finished = false;
};
