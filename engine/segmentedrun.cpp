#include "engine/segmentedrun.h"

#include "encoder/encoderprocess.h"
#include "engine/failurereasons.h"
#include "engine/outputcheck.h"
#include "engine/progressparser.h"
#include "engine/sourcelayout.h"
#include "i18n/translate.h"
#include "shell/log.h"
#include "shell/systemfilename.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace {
// -ss starts at the first frame whose time is not before it, and -t ends before the
// first frame at or after its end: both stand a millisecond before the cut, so that
// a frame exactly at the cut, whatever the rounding of its time, opens the next
// segment and never both or neither.
constexpr double CutLead = 0.001;

QString seconds(double value)
{
    return QString::number(std::max(value, 0.0), 'f', 6);
}

// The profile's options that belong to the container, which the join writes again.
QStringList muxerOptions(const QStringList &profileArguments)
{
    static const QStringList kept{QStringLiteral("-f"), QStringLiteral("-vtag"), QStringLiteral("-tag:v"),
                                  QStringLiteral("-movflags"), QStringLiteral("-strict")};
    QStringList options;
    for (qsizetype i = 0; i + 1 < profileArguments.size(); ++i) {
        if (kept.contains(profileArguments.at(i))) {
            options << profileArguments.at(i) << profileArguments.at(i + 1);
            ++i;
        }
    }
    return options;
}

// The pace of the join's stream copy and of the whole output's read-back after it,
// together, measured here on outputs of about 1 GB joined from pieces the page cache
// still held: AVI 1.5 GB/s, FLV 1.6 GB/s, but WMV 0.38 GB/s, since the ASF muxer
// cuts everything into packets of a few kilobytes.
double tailBytesPerSecond(const QString &outputPath)
{
    static const QStringList asf{QStringLiteral("wmv"), QStringLiteral("asf"), QStringLiteral("wma")};
    return asf.contains(QFileInfo(outputPath).suffix().toLower()) ? 380e6 : 1.5e9;
}
}

struct SegmentedRun::Piece
{
    enum class State {
        Pending,
        Encoding,
        Checking,
        Done
    };

    int id = 0;
    double length = 0;
    double done = 0;
    State state = State::Pending;
    std::unique_ptr<EncoderProcess> run;
    std::unique_ptr<OutputCheck> check;
    LastEncoderMessage message;
    // Only its time and size are read: the frame count of the whole comes from the
    // source, so its stream lines are not looked at (nor logged once a piece).
    ProgressState progress{.VideoID = {}, .StreamSeen = true};
    double bytes = 0; // what its file holds so far
};

SegmentedRun::SegmentedRun(Setup setup, QObject *parent)
    : QObject(parent)
    , m_setup(std::move(setup))
{
    const SegmentManifest &manifest = m_setup.manifest;
    // The sound first: one run over the whole source, it should not be the last to start.
    if (manifest.separateAudio)
        m_pieces.push_back(std::make_unique<Piece>());
    for (const Segment &segment : manifest.segments) {
        m_pieces.push_back(std::make_unique<Piece>());
        m_pieces.back()->id = segment.index;
    }
    if (manifest.separateAudio)
        m_pieces.front()->id = SegmentManifest::AudioPiece;
    for (const auto &piece : m_pieces)
        piece->length = lengthOf(piece->id);
}

SegmentedRun::~SegmentedRun()
{
    for (const auto &piece : m_pieces) {
        if (piece->run) {
            piece->run->disconnect(this);
            piece->run->endNow();
        }
        piece->check.reset();
    }
    for (EncoderProcess *run : {m_join.get(), m_delayProbe.get()}) {
        if (run) {
            run->disconnect(this);
            run->endNow();
        }
    }
}

double SegmentedRun::lengthOf(int piece) const
{
    const SegmentManifest &manifest = m_setup.manifest;
    if (piece == SegmentManifest::AudioPiece)
        return manifest.seconds;
    const Segment &segment = manifest.segments.at(piece);
    return segment.length > 0 ? segment.length : std::max(manifest.seconds - segment.start, 0.0);
}

QString SegmentedRun::piecePath(int piece) const
{
    return QDir(m_setup.folder).filePath(m_setup.manifest.pieceName(piece));
}

QStringList SegmentedRun::pieceArguments(const SegmentManifest &manifest, int piece, const QString &sourcePath,
                                         const QStringList &profileArguments, const QString &piecePath)
{
    QStringList arguments{QStringLiteral("-y")};
    if (piece != SegmentManifest::AudioPiece) {
        const Segment &segment = manifest.segments.at(piece);
        if (segment.start > 0)
            arguments << QStringLiteral("-ss") << seconds(segment.start - CutLead);
        if (segment.length > 0)
            arguments << QStringLiteral("-t") << seconds(segment.length);
    }
    arguments << QStringLiteral("-i") << sourcePath << profileArguments
              << (piece == SegmentManifest::AudioPiece ? QStringLiteral("-vn") : QStringLiteral("-an")) << piecePath;
    return arguments;
}

QStringList SegmentedRun::delayArguments(const QString &sourcePath, const QStringList &profileArguments,
                                         const QString &probePath)
{
    return QStringList{QStringLiteral("-y"), QStringLiteral("-t"), QStringLiteral("0.5"), QStringLiteral("-i"),
                       sourcePath}
           + profileArguments + QStringList{QStringLiteral("-vn"), QStringLiteral("-debug_ts"), probePath};
}

std::optional<double> SegmentedRun::delayIn(const QString &line)
{
    // "encoder -> type:audio pkt_pts:-2048 pkt_pts_time:-0.0464399 pkt_dts:-2048 ..."
    static const QRegularExpression first(QStringLiteral(R"(^encoder -> type:audio pkt_pts:\S+ pkt_pts_time:(\S+))"));
    const QRegularExpressionMatch match = first.match(line);
    bool ok = false;
    const double seconds = match.hasMatch() ? match.captured(1).toDouble(&ok) : 0;
    return ok ? std::optional<double>(seconds) : std::nullopt;
}

QStringList SegmentedRun::joinArguments(const QString &listPath, const QString &audioPath, double audioOffset,
                                        const QString &sourcePath, const QStringList &profileArguments,
                                        const QString &outputPath)
{
    QStringList arguments{QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("concat"), QStringLiteral("-i"),
                          listPath};
    // The sound's file starts at 0, where its encoder put the first packet before 0 by
    // its delay; put back there, the muxer shifts the two streams against each other
    // as it does in a conversion in one piece.
    if (!audioPath.isEmpty() && audioOffset != 0)
        arguments << QStringLiteral("-itsoffset") << QString::number(audioOffset, 'f', 6);
    if (!audioPath.isEmpty())
        arguments << QStringLiteral("-i") << audioPath;
    const QString source = QString::number(audioPath.isEmpty() ? 1 : 2);
    // The source gives the container's metadata and chapters, as it does to a
    // conversion in one piece; its streams are not read.
    arguments << QStringLiteral("-i") << sourcePath << QStringLiteral("-map") << QStringLiteral("0:v");
    if (!audioPath.isEmpty())
        arguments << QStringLiteral("-map") << QStringLiteral("1:a");
    arguments << QStringLiteral("-map_metadata") << source << QStringLiteral("-map_chapters") << source
              << QStringLiteral("-c") << QStringLiteral("copy") << muxerOptions(profileArguments) << outputPath;
    return arguments;
}

void SegmentedRun::start()
{
    for (const auto &piece : m_pieces) {
        // A piece is done only while its file is still there to join.
        if (m_setup.manifest.done.contains(piece->id) && SystemFileName::status(piecePath(piece->id)).size > 0) {
            piece->state = Piece::State::Done;
            piece->done = piece->length;
            piece->bytes = double(SystemFileName::status(piecePath(piece->id)).size);
        } else {
            m_setup.manifest.done.remove(piece->id);
        }
    }
    m_setup.manifest.write(m_setup.folder);
    reportProgress();
    launchWhileFree();
}

int SegmentedRun::encodersRunning() const
{
    int running = (m_join && m_join->isRunning()) || (m_delayProbe && m_delayProbe->isRunning()) ? 1 : 0;
    for (const auto &piece : m_pieces)
        running += piece->state == Piece::State::Encoding ? 1 : 0;
    return running;
}

bool SegmentedRun::busy() const
{
    if ((m_join && m_join->isRunning()) || (m_delayProbe && m_delayProbe->isRunning()))
        return true;
    return std::any_of(m_pieces.cbegin(), m_pieces.cend(), [](const auto &piece) {
        return piece->state == Piece::State::Encoding || piece->state == Piece::State::Checking;
    });
}

void SegmentedRun::launchWhileFree()
{
    if (m_ending)
        return;
    int encoding = encodersRunning();
    for (const auto &piece : m_pieces) {
        if (encoding >= std::max(m_setup.places, 1))
            break;
        if (piece->state == Piece::State::Pending) {
            launch(*piece);
            ++encoding;
        }
    }
    const bool allDone = std::all_of(m_pieces.cbegin(), m_pieces.cend(),
                                     [](const auto &piece) { return piece->state == Piece::State::Done; });
    if (allDone && !m_join && !m_delayProbe)
        join();
}

void SegmentedRun::launch(Piece &piece)
{
    piece.state = Piece::State::Encoding;
    piece.done = 0;
    piece.message = {};
    piece.message.setHiddenName(piecePath(piece.id), m_setup.shownOutputPath);
    piece.run = std::make_unique<EncoderProcess>();
    EncoderProcess &run = *piece.run;
    run.setProgram(m_setup.program);
    run.setArguments(pieceArguments(m_setup.manifest, piece.id, m_setup.sourcePath, m_setup.profileArguments,
                                    piecePath(piece.id)));
    run.setWorkingDirectory(m_setup.workingDirectory);
    run.setPriority(EncoderProcess::Priority::Idle);
    run.setEndsWithProgram(true);
    connect(&run, &EncoderProcess::lineRead, this,
            [this, &piece](const QString &line, bool startsOnNewLine) { pieceRead(piece, line, startsOnNewLine); });
    connect(&run, &EncoderProcess::ended, this, [this, &piece](const EncoderEnd &end) { pieceEnded(piece, end); });
    ++m_piecesStarted;
    WriteLog(QStringLiteral("Inf - Segment started: ") + run.displayLine());
    run.Launch();
}

void SegmentedRun::pieceRead(Piece &piece, const QString &line, bool startsOnNewLine)
{
    piece.message.read(line, startsOnNewLine);
    const std::optional<ProgressReading> reading = ProgressParser::read(piece.progress, line, false);
    if (reading && reading->sourceSecondsDone) {
        piece.done = std::clamp(*reading->sourceSecondsDone, 0.0, piece.length);
        piece.bytes = double(reading->outputKiloBytes.value_or(0)) * 1024;
        reportProgress();
    }
}

void SegmentedRun::pieceEnded(Piece &piece, const EncoderEnd &end)
{
    piece.state = Piece::State::Pending;
    if (m_ending) {
        finishWhenIdle();
        return;
    }
    if (end.how == EncoderEnd::How::NotStarted) {
        fail(Translate(ReasonText::CannotStart).arg(end.error));
        return;
    }
    if (!end.succeeded()) {
        const QString message = piece.message.text();
        fail(message.isEmpty() ? Translate(ReasonText::ExitCode).arg(end.exitCode) : message);
        return;
    }
    if (SystemFileName::status(piecePath(piece.id)).size <= 0) {
        fail(Translate(ReasonText::NoOutput));
        return;
    }
    if (!m_setup.readPiecesBack) {
        pieceDone(piece);
        return;
    }
    piece.state = Piece::State::Checking;
    piece.check = std::make_unique<OutputCheck>();
    if (m_setup.readBackTimeLimitMs > 0)
        piece.check->setTimeLimitMs(m_setup.readBackTimeLimitMs);
    connect(piece.check.get(), &OutputCheck::finished, this,
            [this, &piece](const QString &failure) { pieceChecked(piece, failure); });
    piece.check->start(m_setup.program, piecePath(piece.id), m_setup.workingDirectory, piece.length);
    // The read-back takes no encoder's place.
    launchWhileFree();
}

void SegmentedRun::pieceChecked(Piece &piece, const QString &failure)
{
    piece.state = Piece::State::Pending;
    if (m_ending) {
        finishWhenIdle();
        return;
    }
    if (!failure.isEmpty()) {
        fail(failure);
        return;
    }
    pieceDone(piece);
}

void SegmentedRun::pieceDone(Piece &piece)
{
    piece.state = Piece::State::Done;
    piece.done = piece.length;
    piece.bytes = double(SystemFileName::status(piecePath(piece.id)).size);
    m_setup.manifest.done.insert(piece.id);
    // Without the note the piece is only made again by a later run.
    if (!m_setup.manifest.write(m_setup.folder))
        WriteLog(QStringLiteral("Err - Cannot note a finished segment in ") + m_setup.folder);
    reportProgress();
    launchWhileFree();
}

void SegmentedRun::join()
{
    if (!m_setup.manifest.separateAudio) {
        joinPieces(0);
        return;
    }
    // The delay of the sound's encoder, from a run over the first half second.
    m_delayProbe = std::make_unique<EncoderProcess>();
    const QString probePath = QDir(m_setup.folder).filePath(QStringLiteral("delay") + m_setup.manifest.extension);
    m_delayProbe->setProgram(m_setup.program);
    m_delayProbe->setArguments(delayArguments(m_setup.sourcePath, m_setup.profileArguments, probePath));
    m_delayProbe->setWorkingDirectory(m_setup.workingDirectory);
    m_delayProbe->setPriority(EncoderProcess::Priority::Idle);
    m_delayProbe->setEndsWithProgram(true);
    connect(m_delayProbe.get(), &EncoderProcess::lineRead, this, [this](const QString &line) {
        if (!m_audioDelay)
            m_audioDelay = delayIn(line);
    });
    connect(m_delayProbe.get(), &EncoderProcess::ended, this, [this, probePath](const EncoderEnd &end) {
        SystemFileName::remove(probePath);
        if (m_ending) {
            finishWhenIdle();
            return;
        }
        if (!end.succeeded()) {
            fail(end.how == EncoderEnd::How::NotStarted ? Translate(ReasonText::CannotStart).arg(end.error)
                                                        : Translate(ReasonText::ExitCode).arg(end.exitCode));
            return;
        }
        // Where the sound's file already starts before 0 (an edit list keeps the
        // delay), only the rest is to be made up.
        const double present =
            SourceLayout::firstPacketSeconds(piecePath(SegmentManifest::AudioPiece)).value_or(0);
        joinPieces(m_audioDelay.value_or(present) - present);
    });
    m_delayProbe->Launch();
}

void SegmentedRun::joinPieces(double audioOffset)
{
    const QString listPath = QDir(m_setup.folder).filePath(QStringLiteral("segments.ffconcat"));
    QByteArray list = "ffconcat version 1.0\n";
    for (const Segment &segment : m_setup.manifest.segments)
        list += "file '" + SystemFileName::toBytes(m_setup.manifest.pieceName(segment.index)) + "'\n";
    QSaveFile file(listPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(list) != list.size() || !file.commit()) {
        fail(QStringLiteral("cannot write the list of segments: ") + file.errorString());
        finishWhenIdle();
        return;
    }
    const QString audio = m_setup.manifest.separateAudio ? piecePath(SegmentManifest::AudioPiece) : QString();
    m_join = std::make_unique<EncoderProcess>();
    m_join->setProgram(m_setup.program);
    m_join->setArguments(
        joinArguments(listPath, audio, audioOffset, m_setup.sourcePath, m_setup.profileArguments, m_setup.outputPath));
    m_join->setWorkingDirectory(m_setup.workingDirectory);
    m_join->setPriority(EncoderProcess::Priority::Idle);
    m_join->setEndsWithProgram(true);
    m_joinMessage.setHiddenName(m_setup.outputPath, m_setup.shownOutputPath);
    connect(m_join.get(), &EncoderProcess::lineRead, this,
            [this](const QString &line, bool startsOnNewLine) { m_joinMessage.read(line, startsOnNewLine); });
    connect(m_join.get(), &EncoderProcess::ended, this, &SegmentedRun::joinEnded);
    WriteLog(QStringLiteral("Inf - Joining segments: ") + m_join->displayLine());
    m_join->Launch();
}

void SegmentedRun::joinEnded(const EncoderEnd &end)
{
    if (m_ending) {
        finishWhenIdle();
        return;
    }
    if (end.how == EncoderEnd::How::NotStarted)
        m_failure = Translate(ReasonText::CannotStart).arg(end.error);
    else if (!end.succeeded())
        m_failure = m_joinMessage.text().isEmpty() ? Translate(ReasonText::ExitCode).arg(end.exitCode)
                                                   : m_joinMessage.text();
    else if (SystemFileName::status(m_setup.outputPath).size <= 0)
        m_failure = Translate(ReasonText::NoOutput);
    m_ending = true;
    finishWhenIdle();
}

void SegmentedRun::stop()
{
    if (m_finished)
        return;
    m_ending = true;
    for (const auto &piece : m_pieces) {
        if (piece->state == Piece::State::Encoding)
            piece->run->Kill();
        else if (piece->state == Piece::State::Checking)
            piece->check->cancel();
    }
    if (m_join && m_join->isRunning())
        m_join->Kill();
    if (m_delayProbe && m_delayProbe->isRunning())
        m_delayProbe->Kill();
    finishWhenIdle();
}

void SegmentedRun::fail(const QString &failure)
{
    if (m_failure.isEmpty())
        m_failure = failure;
    stop();
}

void SegmentedRun::finishWhenIdle()
{
    if (m_finished || busy())
        return;
    m_finished = true;
    // From the event loop: the last run's handler is still on the stack.
    QMetaObject::invokeMethod(
        this, [this] { emit finished(m_failure); }, Qt::QueuedConnection);
}

double SegmentedRun::tailSeconds() const
{
    // The join copies every piece into the output, which is then read back whole:
    // the output's bytes, foreseen from what the pieces hold for the seconds they cover.
    double videoBytes = 0;
    double videoSeconds = 0;
    double audioBytes = 0;
    double audioSeconds = 0;
    for (const auto &piece : m_pieces) {
        const bool audio = piece->id == SegmentManifest::AudioPiece;
        (audio ? audioBytes : videoBytes) += piece->bytes;
        (audio ? audioSeconds : videoSeconds) += piece->done;
    }
    const double inAll = m_setup.manifest.seconds;
    const double foreseen = (videoSeconds > 0 ? videoBytes / videoSeconds * inAll : 0)
                            + (audioSeconds > 0 ? audioBytes / audioSeconds * inAll : 0);
    return foreseen / tailBytesPerSecond(m_setup.shownOutputPath);
}

void SegmentedRun::reportProgress()
{
    // The source's seconds that both the video and the sound cover: the segments'
    // video seconds summed, and the sound's, whichever is behind. Counted apart, the
    // sound (which its encoder makes many times faster) would make half the bar in
    // the first seconds and the estimate far too short.
    double video = 0;
    double audio = m_setup.manifest.seconds;
    for (const auto &piece : m_pieces) {
        if (piece->id == SegmentManifest::AudioPiece)
            audio = piece->done;
        else
            video += piece->done;
    }
    emit progressed(std::min(video, audio), m_setup.manifest.seconds);
}
