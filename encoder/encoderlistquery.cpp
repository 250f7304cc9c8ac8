/*
 * Runs the encoder program once with its listing arguments and turns the joined output into an
 * AvailableEncoders. A normal end, a failed start and the time limit all lead to finish(), where
 * m_running lets only the first of them emit listed().
 */
#include "encoder/encoderlistquery.h"

EncoderListQuery::EncoderListQuery(QObject *parent)
    : QObject(parent)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_limit.setSingleShot(true);
    connect(&m_process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        const bool ok = status == QProcess::NormalExit && exitCode == 0;
        finish(ok ? AvailableEncoders::fromListing(m_process.readAll()) : AvailableEncoders());
    });
    // A program that cannot be started never finishes; the other errors are followed
    // by finished().
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish({});
    });
    // The kill makes the process end abnormally, so the finished() handler above reports the
    // unknown list.
    connect(&m_limit, &QTimer::timeout, this, [this] { m_process.kill(); });
}

EncoderListQuery::~EncoderListQuery()
{
    if (m_process.state() != QProcess::NotRunning) {
        // Otherwise the wait below could emit listed() from a query being destroyed.
        m_process.blockSignals(true);
        m_process.kill();
        m_process.waitForFinished();
    }
}

void EncoderListQuery::start(const QString &encoderPath, int timeoutMs)
{
    if (m_running)
        return;
    m_running = true;
    // Started first: a failed start may be reported within the next call, and finish() must then
    // find the timer to stop.
    m_limit.start(timeoutMs);
    m_process.start(encoderPath, AvailableEncoders::listingArguments(), QIODevice::ReadOnly);
}

void EncoderListQuery::finish(const AvailableEncoders &encoders)
{
    if (!m_running)
        return;
    m_running = false;
    m_limit.stop();
    emit listed(encoders);
}
