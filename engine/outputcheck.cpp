/*
 * Reads a converted file back under one time limit and emits a single verdict. start() sets the
 * limit and the clock, then picks the reader. The worker's result arrives in inProcessRead(),
 * which turns to the encoder only when the file could not be opened; either way the end is
 * finish(). Nothing resets m_finished, m_cancelled or m_report, so each read-back needs an object
 * of its own.
 */
#include "engine/outputcheck.h"

#include "encoder/encoderprocess.h"
#include "shell/systemfilename.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {
// Starting the encoder is most of the cost for a small file; a stream copy of a big
// one reads it at disk speed. The limit leaves room for both on a busy machine.
constexpr int BaseTimeLimitMs = 30 * 1000;
constexpr qint64 BytesPerExtraSecond = 20 * 1024 * 1024;
constexpr int MaxTimeLimitMs = 30 * 60 * 1000;
}

OutputCheck::OutputCheck(QObject *parent)
    : QObject(parent)
{
    m_timeLimit.setSingleShot(true);
    connect(&m_timeLimit, &QTimer::timeout, this, [this] {
        // The reason is set before the kill, because readBackEnded() prefers it to whatever exit
        // code and console text the killed encoder leaves.
        m_endedEarly = tookTooLong();
        m_encoderRun->Kill();
    });
    connect(&m_inProcess, &QFutureWatcher<PacketReader::Reading>::finished, this, &OutputCheck::inProcessRead);
}

OutputCheck::~OutputCheck()
{
    // A read-back has no use once nobody waits for it.
    m_cancelled->store(true);
    if (m_encoderRun && m_encoderRun->isRunning())
        m_encoderRun->Kill();
}

int OutputCheck::timeLimitMsFor(qint64 outputBytes)
{
    // Only whole steps of 20 MiB count: 50 MiB adds 2 seconds, 32 in all. A negative size adds
    // nothing, and the cap is applied in 64 bits, before the narrowing to int.
    const qint64 extraMs = std::max<qint64>(outputBytes, 0) / BytesPerExtraSecond * 1000;
    return int(std::min<qint64>(BaseTimeLimitMs + extraMs, MaxTimeLimitMs));
}

QString OutputCheck::tookTooLong() const
{
    // Rounded up, so that a limit of 1500 ms is told as 2 seconds, not 1.
    return QStringLiteral("reading the output back took longer than %1 seconds").arg((m_limitMs + 999) / 1000);
}

void OutputCheck::start(const QString &encoder, const QString &outputPath, const QString &workingDirectory,
                        double sourceSeconds)
{
    m_encoder = encoder;
    m_outputPath = outputPath;
    m_workingDirectory = workingDirectory;
    m_sourceSeconds = sourceSeconds;
    m_limitMs = m_timeLimitMs > 0 ? m_timeLimitMs : timeLimitMsFor(SystemFileName::status(outputPath).size);
    m_clock.start();
    if (m_reader == Reader::InProcessFirst)
        readInProcess();
    else
        readThroughEncoder();
}

void OutputCheck::readInProcess()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_limitMs);
    // The worker gets copies of the path, the deadline and the shared pointer to the flag, never
    // this object, which may be gone before the reading ends.
    m_inProcess.setFuture(QtConcurrent::run([path = m_outputPath, cancelled = m_cancelled, deadline] {
        return PacketReader::read(path, *cancelled, deadline);
    }));
}

void OutputCheck::inProcessRead()
{
    const PacketReader::Reading reading = m_inProcess.result();
    switch (reading.outcome) {
    case PacketReader::Outcome::Read:
        finish(ReadBackReport::verdict(reading.found, 0, m_sourceSeconds));
        break;
    case PacketReader::Outcome::TimedOut:
        finish(tookTooLong());
        break;
    case PacketReader::Outcome::Cancelled:
        finish(QStringLiteral("reading the output back was cancelled"));
        break;
    case PacketReader::Outcome::CannotOpen:
        readThroughEncoder();
        break;
    }
}

void OutputCheck::readThroughEncoder()
{
    // A cancel() that came while the worker was still trying to open the file has only set the
    // flag; without this look the encoder would be started all the same.
    if (m_cancelled->load()) {
        finish(QStringLiteral("reading the output back was cancelled"));
        return;
    }
    m_encoderRun = new EncoderProcess(this);
    m_encoderRun->setProgram(m_encoder);
    m_encoderRun->setArguments(ReadBackReport::arguments(m_outputPath));
    m_encoderRun->setWorkingDirectory(m_workingDirectory);
    // Short, and a bystander: it ends with this program, however that ends.
    m_encoderRun->setEndsWithProgram(true);
    connect(m_encoderRun, &EncoderProcess::lineRead, this, [this](const QString &line) { m_report.read(line); });
    connect(m_encoderRun, &EncoderProcess::ended, this, &OutputCheck::readBackEnded);

    m_encoderRun->Launch();
    // What the in-process reader took counts against the same limit.
    m_timeLimit.start(int(std::max<qint64>(m_limitMs - m_clock.elapsed(), 0)));
}

void OutputCheck::cancel()
{
    // The first reason stands: a cancel after the time limit struck does not replace it.
    if (m_finished || !m_endedEarly.isEmpty())
        return;
    m_cancelled->store(true);
    if (!m_encoderRun || !m_encoderRun->isRunning())
        return; // the in-process reader sees the flag
    m_endedEarly = QStringLiteral("reading the output back was cancelled");
    m_encoderRun->Kill();
}

void OutputCheck::readBackEnded(const EncoderEnd &end)
{
    // Stopped first, so that the limit cannot strike once the encoder has ended.
    m_timeLimit.stop();
    if (end.how == EncoderEnd::How::NotStarted)
        finish(QStringLiteral("cannot start the encoder to read the output back: ") + end.error);
    else
        finish(m_endedEarly.isEmpty() ? m_report.failure(end.exitCode, m_sourceSeconds) : m_endedEarly);
}

void OutputCheck::finish(const QString &failure)
{
    if (std::exchange(m_finished, true))
        return;
    emit finished(failure);
}
