#pragma once

#include "encoder/encoderend.h"
#include "engine/readbackreport.h"

#include <QObject>
#include <QString>
#include <QTimer>

class EncoderProcess;

// Reads a finished conversion's output back through the encoder that wrote it,
// without a shell, within a time limit, and says whether it holds anything to play.
// The encoder's exit code alone cannot say so: it can end well having written a
// container without a single packet in it.
class OutputCheck : public QObject
{
    Q_OBJECT

public:
    explicit OutputCheck(QObject *parent = nullptr);
    ~OutputCheck() override;

    // Without a limit set, the limit grows with the output's size.
    void setTimeLimitMs(int ms) { m_timeLimitMs = ms; }

    // Starts the read-back; finished() follows once, later, also when the encoder
    // cannot be started. encoder: the program that wrote the output. outputPath: absolute.
    void start(const QString &encoder, const QString &outputPath, const QString &workingDirectory,
               double sourceSeconds);
    // Ends the read-back at once; finished() then follows with a failure.
    void cancel();

    static int timeLimitMsFor(qint64 outputBytes);

signals:
    // failure: empty when the output holds audio or video to play.
    void finished(const QString &failure);

private:
    void readBackEnded(const EncoderEnd &end);
    void finish(const QString &failure);

    EncoderProcess *m_reader = nullptr;
    ReadBackReport m_report;
    QTimer m_timeLimit;
    int m_timeLimitMs = 0;
    double m_sourceSeconds = 0;
    QString m_endedEarly; // why the read-back was ended before its own end
    bool m_finished = false;
};
