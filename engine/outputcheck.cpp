#include "engine/outputcheck.h"

#include "encoder/encoderprocess.h"
#include "shell/systemfilename.h"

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
        m_endedEarly = QStringLiteral("reading the output back took longer than %1 seconds")
                           .arg((m_timeLimit.interval() + 999) / 1000);
        m_reader->Kill();
    });
}

OutputCheck::~OutputCheck()
{
    // A read-back has no use once nobody waits for it.
    if (m_reader && m_reader->isRunning())
        m_reader->Kill();
}

int OutputCheck::timeLimitMsFor(qint64 outputBytes)
{
    const qint64 extraMs = std::max<qint64>(outputBytes, 0) / BytesPerExtraSecond * 1000;
    return int(std::min<qint64>(BaseTimeLimitMs + extraMs, MaxTimeLimitMs));
}

void OutputCheck::start(const QString &encoder, const QString &outputPath, const QString &workingDirectory,
                        double sourceSeconds)
{
    m_sourceSeconds = sourceSeconds;
    m_reader = new EncoderProcess(this);
    m_reader->setProgram(encoder);
    m_reader->setArguments(ReadBackReport::arguments(outputPath));
    m_reader->setWorkingDirectory(workingDirectory);
    // Short, and a bystander: it ends with this program, however that ends.
    m_reader->setEndsWithProgram(true);
    connect(m_reader, &EncoderProcess::lineRead, this,
            [this](const QString &line) { m_report.read(line); });
    connect(m_reader, &EncoderProcess::ended, this, &OutputCheck::readBackEnded);

    m_reader->Launch();
    const int limit = m_timeLimitMs > 0 ? m_timeLimitMs
                                        : timeLimitMsFor(SystemFileName::status(outputPath).size);
    m_timeLimit.start(limit);
}

void OutputCheck::cancel()
{
    if (!m_reader || !m_reader->isRunning() || !m_endedEarly.isEmpty())
        return;
    m_endedEarly = QStringLiteral("reading the output back was cancelled");
    m_reader->Kill();
}

void OutputCheck::readBackEnded(const EncoderEnd &end)
{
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
