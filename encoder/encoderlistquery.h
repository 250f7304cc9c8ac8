#pragma once

#include "encoder/availableencoders.h"

#include <QObject>
#include <QProcess>
#include <QTimer>

// Asks the encoder for its list of encoders without waiting for it on the event loop.
// listed() comes exactly once per start(): with the list, or with an unknown one when
// the encoder could not be run, failed or took longer than the time limit.
class EncoderListQuery : public QObject
{
    Q_OBJECT

public:
    explicit EncoderListQuery(QObject *parent = nullptr);
    ~EncoderListQuery() override;

    void start(const QString &encoderPath, int timeoutMs = 10000);
    bool running() const { return m_running; }

signals:
    void listed(const AvailableEncoders &encoders);

private:
    void finish(const AvailableEncoders &encoders);

    QProcess m_process;
    QTimer m_limit;
    bool m_running = false;
};
