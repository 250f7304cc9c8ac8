#include "encoder/ffmpegprofiles.h"
#include "engine/conversionjob.h"
#include "engine/conversionengine.h"
#include "shell/programfolder.h"
#include "support/endconversions.h"
#include "support/failonprocessleftrunning.h"
#include "support/programfolderwithencoder.h"
#include "support/runtool.h"
#include "support/recordingdesktop.h"

#include <QEventLoop>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <deque>

namespace {
const QString SystemEncoder = QStringLiteral("/usr/bin/ffmpeg");
const QString SystemProber = QStringLiteral("/usr/bin/ffprobe");

// The source every profile converts: H.264 and AAC in MP4, as most cameras and phones write.
const QString SourceVideoCodec = QStringLiteral("h264");
const QString SourceAudioCodec = QStringLiteral("aac");

// Waits for one profile's conversion; the profiles before it have ended by then.
constexpr int ConversionTimeoutMs = 180 * 1000;
constexpr int ToolTimeoutMs = 50 * 1000;
constexpr double DurationTolerance = 0.2;

const QString MovFamily = QStringLiteral("mov,mp4,m4a,3gp,3g2,mj2");

// What ffprobe calls the files each muxer writes.
const QHash<QString, QString> ProbedContainer = {
    {"avi", "avi"},
    {"asf", "asf"},
    {"mp4", MovFamily},
    {"psp", MovFamily},
    {"mp3", "mp3"},
    {"ac3", "ac3"},
    {"matroska", "matroska,webm"},
    {"flv", "flv"},
    {"dvd", "mpeg"},
    {"svcd", "mpeg"},
    {"vcd", "mpeg"},
    {"webm", "matroska,webm"},
    {"ipod", MovFamily},
    {"flac", "flac"},
    {"opus", "ogg"},
    {"wav", "wav"},
};

// Without -f or -target the encoder picks the muxer by the output's extension.
const QHash<QString, QString> MuxerOfExtension = {
    {".mp4", "mp4"},
    {".wmv", "asf"},
    {".avi", "avi"},
};

// The codecs a muxer picks when the arguments name none, in this encoder build.
struct MuxerDefaults
{
    QString video;
    QString audio;
};
const QHash<QString, MuxerDefaults> DefaultCodecs = {
    {"avi", {"mpeg4", "mp3"}},
    {"asf", {"msmpeg4v3", "wmav2"}},
    {"mp4", {"h264", "aac"}},
    {"flv", {"flv1", "mp3"}},
    {"mp3", {{}, "mp3"}},
    {"ac3", {{}, "ac3"}},
};

// Encoders whose streams ffprobe names differently; every other keeps its name.
const QHash<QString, QString> CodecOfEncoder = {
    {"libx264", "h264"},
    {"libxvid", "mpeg4"},
    {"libmp3lame", "mp3"},
    {"flv", "flv1"},
    {"libx265", "hevc"},
    {"libvpx-vp9", "vp9"},
    {"libsvtav1", "av1"},
    {"libopus", "opus"},
};

// What -target sets: the muxer, the codecs and the disc's picture and sound.
struct DiscStandard
{
    QString muxer;
    QString video;
    QString audio;
    QSize frameSize;
    double frameRate;
    int sampleRate;
};
const QHash<QString, DiscStandard> DiscStandards = {
    {"ntsc-dvd", {"dvd", "mpeg2video", "ac3", {720, 480}, 30000.0 / 1001, 48000}},
    {"pal-dvd", {"dvd", "mpeg2video", "ac3", {720, 576}, 25, 48000}},
    {"ntsc-svcd", {"svcd", "mpeg2video", "mp2", {480, 480}, 30000.0 / 1001, 44100}},
    {"pal-svcd", {"svcd", "mpeg2video", "mp2", {480, 576}, 25, 44100}},
    {"ntsc-vcd", {"vcd", "mpeg1video", "mp2", {352, 240}, 30000.0 / 1001, 44100}},
    {"pal-vcd", {"vcd", "mpeg1video", "mp2", {352, 288}, 25, 44100}},
};

// libx264's profiles as ffprobe names them; Baseline from x264 is always the constrained kind.
const QHash<QString, QString> ProbedH264Profile = {
    {"baseline", "Constrained Baseline"},
    {"main", "Main"},
    {"high", "High"},
};

// What a profile's arguments promise about the file the encoder writes. Empty or
// zero fields are the ones the arguments leave to the encoder or the source.
struct Promise
{
    QString muxer;
    QString videoEncoder;
    QString audioEncoder;
    bool video = true;
    QSize frameSize;
    double frameRate = 0;
    int sampleRate = 0;
    int channels = 0;
    QString h264Profile;
    QString level;
    QString videoTag;
    // The height of "scale=-2:H", whose width follows the source's shape; -1 for the
    // source's own size rounded down to even, 0 when no scale filter is given.
    int scaledHeight = 0;
};

// Reads the promise from the argument text alone, later options overriding earlier ones
// as they do for the encoder.
Promise ReadPromise(const QString &params, const QString &extension)
{
    Promise promise;
    const QStringList tokens = params.split(u' ', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QString &option = tokens.at(i);
        if (option == QLatin1String("-vn")) {
            promise.video = false;
            continue;
        }
        if (i + 1 == tokens.size())
            break;
        const QString &value = tokens.at(i + 1);
        if (option == QLatin1String("-f")) {
            promise.muxer = value;
        } else if (option == QLatin1String("-target")) {
            const DiscStandard disc = DiscStandards.value(value);
            promise.muxer = disc.muxer;
            promise.videoEncoder = disc.video;
            promise.audioEncoder = disc.audio;
            promise.frameSize = disc.frameSize;
            promise.frameRate = disc.frameRate;
            promise.sampleRate = disc.sampleRate;
            promise.channels = 2;
        } else if (option == QLatin1String("-vcodec") || option == QLatin1String("-c:v")) {
            promise.videoEncoder = value;
        } else if (option == QLatin1String("-acodec") || option == QLatin1String("-c:a")) {
            promise.audioEncoder = value;
        } else if (option == QLatin1String("-s")) {
            const QStringList sides = value.split(u'x');
            promise.frameSize = sides.size() == 2 ? QSize(sides[0].toInt(), sides[1].toInt()) : QSize();
        } else if (option == QLatin1String("-r")) {
            promise.frameRate = value.toDouble();
        } else if (option == QLatin1String("-ar")) {
            promise.sampleRate = value.toInt();
        } else if (option == QLatin1String("-ac")) {
            promise.channels = value.toInt();
        } else if (option == QLatin1String("-profile:v")) {
            promise.h264Profile = value;
        } else if (option == QLatin1String("-level")) {
            promise.level = value;
        } else if (option == QLatin1String("-tag:v")) {
            promise.videoTag = value;
        } else if (option == QLatin1String("-vf") && value.startsWith(QLatin1String("scale="))) {
            promise.scaledHeight = value == QLatin1String("scale=trunc(iw/2)*2:trunc(ih/2)*2")
                                       ? -1
                                       : value.section(u':', 1).toInt();
        } else {
            continue;
        }
        ++i;
    }
    if (promise.muxer.isEmpty())
        promise.muxer = MuxerOfExtension.value(extension);
    return promise;
}

// The codec name ffprobe gives a stream that encoder wrote into that container;
// empty when nothing here says what to expect.
QString ProbedCodec(const QString &encoder, const QString &sourceCodec, const QString &defaultCodec,
                    const QString &container)
{
    QString codec = encoder.isEmpty()                  ? defaultCodec
                    : encoder == QLatin1String("copy") ? sourceCodec
                                                       : CodecOfEncoder.value(encoder, encoder);
    // MP4 files label every MPEG-1 audio layer alike, so ffprobe calls MP2 there "mp3".
    if (codec == QLatin1String("mp2") && container == MovFamily)
        codec = QStringLiteral("mp3");
    return codec;
}

double Rational(const QString &text)
{
    const QStringList parts = text.split(u'/');
    const double denominator = parts.size() == 2 ? parts[1].toDouble() : 0;
    return denominator > 0 ? parts[0].toDouble() / denominator : 0;
}


// The container, the length and the first video and audio streams of a media file.
struct Probe
{
    QString container;
    double duration = 0;
    QJsonObject video;
    QJsonObject audio;
    int videoStreams = 0;
    int audioStreams = 0;
};

// Which clip a case converts. The older profiles take the plain one; the newer ones a
// clip with a cover picture larger than its video and a second soundtrack,
// as files from phones and downloads have; an audio-only profile also takes a song
// with its cover picture.
enum class Clip {
    Plain,
    Rich,
    Song
};

// One conversion of the test: a profile and a clip, as one number for the tables.
int CaseKey(int profileID, Clip clip)
{
    return profileID * 10 + int(clip);
}

int ProfileOfCase(int key)
{
    return key / 10;
}

Clip ClipOfCase(int key)
{
    return Clip(key % 10);
}

bool IsNewerProfile(int profileID)
{
    return ProfileIndexByID(profileID) >= LegacyProfileCount;
}

QList<int> CasesOf(const TFFMPEG_Params_2 &profile)
{
    const bool audioOnly = !ReadPromise(profile.paramsText(), profile.extensionText()).video;
    QList<int> cases{CaseKey(profile.ProfileID, IsNewerProfile(profile.ProfileID) ? Clip::Rich : Clip::Plain)};
    if (audioOnly)
        cases << CaseKey(profile.ProfileID, Clip::Song);
    return cases;
}

bool ProbeFile(const QString &path, Probe *probe, QByteArray *error)
{
    const ToolRun run = RunTool(SystemProber,
                                {"-v", "error", "-of", "json", "-show_entries",
                                 "format=format_name,duration:stream=codec_type,codec_name,profile,"
                                 "level,width,height,r_frame_rate,sample_rate,channels,codec_tag_string",
                                 path});
    *error = run.err;
    if (run.exitCode != 0)
        return false;
    const QJsonObject root = QJsonDocument::fromJson(run.out).object();
    probe->container = root["format"]["format_name"].toString();
    probe->duration = root["format"]["duration"].toString().toDouble();
    for (const QJsonValue stream : root["streams"].toArray()) {
        const QString type = stream["codec_type"].toString();
        probe->videoStreams += type == QLatin1String("video");
        probe->audioStreams += type == QLatin1String("audio");
        if (type == QLatin1String("video") && probe->video.isEmpty())
            probe->video = stream.toObject();
        else if (type == QLatin1String("audio") && probe->audio.isEmpty())
            probe->audio = stream.toObject();
    }
    return !probe->container.isEmpty();
}
}

// Every profile of the catalogue converts a small clip through the engine with the
// installed encoder, and writes what its arguments promise.
class TestProfilesRealEncoder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void profileConverts_data();
    void profileConverts();

private:
    // One profile's conversion as the engine ran it.
    struct Run
    {
        QString videoId;
        QStringList console;
    };

    void entryChanged(const QString &videoId, RowState state);
    bool ended(int caseKey) const;
    QString consoleTail(int caseKey) const;
    bool makeClip(Clip clip, const QStringList &inputsAndCodecs);

    QTemporaryDir m_dir;
    QMap<Clip, QString> m_sources;
    QMap<Clip, Probe> m_sourceProbes;
    RecordingDesktop m_desktop;
    std::unique_ptr<ConversionEngine> m_engine;
    std::deque<int> m_casesToHandOut;
    int m_handedOut = 0;
    QHash<int, Run> m_runs;
};

void TestProfilesRealEncoder::initTestCase()
{
    FailOnProcessLeftRunning();
    if (!QFileInfo(SystemEncoder).isExecutable() || !QFileInfo(SystemProber).isExecutable())
        QSKIP("no encoder and prober installed at /usr/bin");
    QVERIFY(m_dir.isValid());
    QVERIFY(UseProgramFolderWithEncoder(m_dir.path(), SystemEncoder));

    QVERIFY(makeClip(Clip::Plain,
                     {"-f", "lavfi", "-i", "testsrc=duration=1:size=160x120:rate=25",
                      "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=1",
                      "-ac", "2", "-vcodec", "libx264", "-pix_fmt", "yuv420p", "-acodec", "aac"}));
    QCOMPARE(m_sourceProbes[Clip::Plain].video["codec_name"].toString(), SourceVideoCodec);
    QCOMPARE(m_sourceProbes[Clip::Plain].audio["codec_name"].toString(), SourceAudioCodec);
    QVERIFY(makeClip(Clip::Rich,
                     {"-f", "lavfi", "-i", "testsrc=duration=1:size=160x120:rate=25",
                      "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=1",
                      "-f", "lavfi", "-i", "sine=frequency=880:sample_rate=44100:duration=1",
                      "-f", "lavfi", "-i", "color=c=red:size=320x240:duration=0.04",
                      "-map", "0", "-map", "1", "-map", "2", "-map", "3", "-c:v:0", "libx264",
                      "-pix_fmt:v:0", "yuv420p", "-c:v:1", "png", "-disposition:v:1", "attached_pic",
                      "-ac", "2", "-c:a", "aac"}));
    // The cover is the larger picture: a profile that took the largest or every video
    // stream would carry it.
    QCOMPARE(m_sourceProbes[Clip::Rich].videoStreams, 2);
    QCOMPARE(m_sourceProbes[Clip::Rich].audioStreams, 2);
    QVERIFY(makeClip(Clip::Song,
                     {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=1",
                      "-f", "lavfi", "-i", "color=c=red:size=64x64:duration=0.04",
                      "-map", "0", "-map", "1", "-frames:v", "1", "-c:v", "mjpeg",
                      "-disposition:v", "attached_pic", "-ac", "2", "-c:a", "libmp3lame"}));
    QCOMPARE(m_sourceProbes[Clip::Song].videoStreams, 1);

    m_engine = std::make_unique<ConversionEngine>(m_desktop);
    m_engine->setOutputFolder(m_dir.filePath("out"));
    m_engine->setMaxParallel(2);
    // The engine reads the chosen profile as each conversion starts: hand out the
    // next one, and let entryChanged see which entry took it.
    m_engine->setSelectedProfileReader([this] {
        m_handedOut = m_casesToHandOut.front();
        m_casesToHandOut.pop_front();
        return ProfileOfCase(m_handedOut);
    });
    connect(&m_engine->rows(), &EntryRows::changed, this,
            [this](const QString &videoId, RowState, RowState state) { entryChanged(videoId, state); });

    // One source name per case, so no output takes a numbered name.
    int caseCount = 0;
    for (const TFFMPEG_Params_2 &profile : FFMPEG_Profiles) {
        for (const int key : CasesOf(profile)) {
            m_casesToHandOut.push_back(key);
            const QString source = m_sources.value(ClipOfCase(key));
            const QString link = m_dir.filePath(QStringLiteral("source-%1.%2").arg(key).arg(QFileInfo(source).suffix()));
            QVERIFY(QFile::link(source, link));
            m_engine->rows().addEntry(link);
            m_engine->rows().markReady(m_engine->rows().videoIdAt(m_engine->grid().rowCount() - 1));
            ++caseCount;
        }
    }
    m_engine->convertAll();
    // Every case's row is queued; the two places take the first two at once.
    QCOMPARE(int(m_engine->ConvertQueue().size()) + 2, caseCount);
}

void TestProfilesRealEncoder::cleanupTestCase()
{
    FailOnProcessLeftRunning();
    if (!m_engine)
        return;
    m_engine->clearList(); // nothing more starts
    QVERIFY(EndConversions(*m_engine, ToolTimeoutMs));
    m_engine.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetProgramFolder({});
}

void TestProfilesRealEncoder::init()
{
    FailOnProcessLeftRunning();
}

void TestProfilesRealEncoder::cleanup()
{
    FailOnProcessLeftRunning();
}

void TestProfilesRealEncoder::entryChanged(const QString &videoId, RowState state)
{
    // A start marks the entry running right after reading the profile.
    if (!m_handedOut || state != RowState::Running)
        return;
    const int caseKey = std::exchange(m_handedOut, 0);
    m_runs[caseKey].videoId = videoId;
    // The runner is made and launched later in the same start; its lines come from
    // the event loop, so listening from the next turn misses none.
    QTimer::singleShot(0, this, [this, caseKey, videoId] {
        const ConversionJob *job = m_engine->job(videoId);
        if (!job)
            return;
        connect(&job->encoder(), &EncoderProcess::lineRead, this,
                [this, caseKey](const QString &line) { m_runs[caseKey].console << line; });
    });
}

bool TestProfilesRealEncoder::makeClip(Clip clip, const QStringList &inputsAndCodecs)
{
    const QString path = m_dir.filePath(clip == Clip::Song   ? QStringLiteral("song.mp3")
                                        : clip == Clip::Rich ? QStringLiteral("rich.mp4")
                                                             : QStringLiteral("source.mp4"));
    const ToolRun made = RunTool(SystemEncoder, QStringList{"-nostdin", "-v", "error", "-y"} + inputsAndCodecs
                                                    + QStringList{path});
    if (made.exitCode != 0) {
        qWarning("%s", made.err.constData());
        return false;
    }
    Probe probe;
    QByteArray error;
    if (!ProbeFile(path, &probe, &error)) {
        qWarning("%s", error.constData());
        return false;
    }
    m_sources.insert(clip, path);
    m_sourceProbes.insert(clip, probe);
    return true;
}

bool TestProfilesRealEncoder::ended(int caseKey) const
{
    const QString videoId = m_runs.value(caseKey).videoId;
    if (videoId.isEmpty())
        return false;
    return ActionOf(m_engine->rows().state(videoId)) != RowAction::Stop;
}

QString TestProfilesRealEncoder::consoleTail(int caseKey) const
{
    const QStringList console = m_runs.value(caseKey).console;
    return console.mid(console.size() - 8).join(u'\n');
}

void TestProfilesRealEncoder::profileConverts_data()
{
    QTest::addColumn<int>("caseKey");
    for (const TFFMPEG_Params_2 &profile : FFMPEG_Profiles) {
        for (const int key : CasesOf(profile)) {
            const char *clip = ClipOfCase(key) == Clip::Song ? ", audio-only clip" : "";
            QTest::addRow("%d %s%s", profile.ProfileID, profile.Name, clip) << key;
        }
    }
}

void TestProfilesRealEncoder::profileConverts()
{
    QFETCH(int, caseKey);
    const int profileID = ProfileOfCase(caseKey);
    const TFFMPEG_Params_2 &profile = FFMPEG_Profiles[ProfileIndexByID(profileID)];
    Promise promise = ReadPromise(profile.paramsText(), profile.extensionText());
    const Probe &source = m_sourceProbes[ClipOfCase(caseKey)];
    if (IsNewerProfile(profileID) && promise.video) {
        // The newer profiles keep the source's frame rate, and its shape at any height.
        const QSize sourceSize(160, 120);
        promise.frameRate = 25;
        if (promise.scaledHeight < 0)
            promise.frameSize = sourceSize;
        else if (promise.scaledHeight > 0)
            promise.frameSize = QSize(qRound(double(promise.scaledHeight) * sourceSize.width()
                                             / (sourceSize.height() * 2.0))
                                          * 2,
                                      promise.scaledHeight);
        QVERIFY2(promise.frameSize.isValid(), "a newer video profile says nothing of its frame size");
    }

    QTRY_VERIFY_WITH_TIMEOUT(ended(caseKey), ConversionTimeoutMs);
    const QString videoId = m_runs.value(caseKey).videoId;
    QVERIFY2(m_engine->rows().state(videoId) == RowState::Done,
             qPrintable(m_engine->rows().failureReason(videoId) + u'\n' + consoleTail(caseKey)));
    const QStringList console = m_runs.value(caseKey).console;
    QVERIFY2(!console.isEmpty(), "no line of the encoder reached the test");
    const QString unusedOption = console.filter("has not been used for any stream").join(u'\n');
    QVERIFY2(unusedOption.isEmpty(), qPrintable(unusedOption));

    const QString output = m_engine->videos().find(videoId)->OutputPath;
    QVERIFY2(output.endsWith(profile.extensionText()), qPrintable(output));
    QVERIFY2(QFileInfo(output).size() > 0, qPrintable(output));

    Probe probe;
    QByteArray error;
    QVERIFY2(ProbeFile(output, &probe, &error), error.constData());
    const QString container = ProbedContainer.value(promise.muxer);
    QVERIFY2(!container.isEmpty(), qPrintable("no container known for muxer '" + promise.muxer + "'"));
    QCOMPARE(probe.container, container);
    QVERIFY2(std::abs(probe.duration - source.duration) <= DurationTolerance,
             qPrintable(QString("lasts %1 s").arg(probe.duration)));

    const MuxerDefaults defaults = DefaultCodecs.value(promise.muxer);
    if (promise.video) {
        const QString codec = ProbedCodec(promise.videoEncoder, SourceVideoCodec, defaults.video, container);
        QVERIFY2(!codec.isEmpty(), qPrintable("no video codec known for muxer '" + promise.muxer + "'"));
        QCOMPARE(probe.video["codec_name"].toString(), codec);
        if (promise.frameSize.isValid())
            QCOMPARE(QSize(probe.video["width"].toInt(), probe.video["height"].toInt()), promise.frameSize);
        if (promise.frameRate > 0) {
            const double rate = Rational(probe.video["r_frame_rate"].toString());
            QVERIFY2(std::abs(rate - promise.frameRate) < 0.01, qPrintable(QString("%1 fps").arg(rate)));
        }
        if (!promise.h264Profile.isEmpty())
            QCOMPARE(probe.video["profile"].toString(), ProbedH264Profile.value(promise.h264Profile));
        if (!promise.level.isEmpty())
            QCOMPARE(probe.video["level"].toInt(), qRound(promise.level.toDouble() * 10));
        if (!promise.videoTag.isEmpty())
            QCOMPARE(probe.video["codec_tag_string"].toString(), promise.videoTag);
        if (IsNewerProfile(profileID)) {
            QCOMPARE(probe.videoStreams, 1);
            QCOMPARE(probe.audioStreams, 1);
        }
    } else {
        QVERIFY2(probe.video.isEmpty(), qPrintable(probe.video["codec_name"].toString()));
        QCOMPARE(probe.audioStreams, 1);
    }

    const QString audioCodec = ProbedCodec(promise.audioEncoder, SourceAudioCodec, defaults.audio, container);
    QVERIFY2(!audioCodec.isEmpty(), qPrintable("no audio codec known for muxer '" + promise.muxer + "'"));
    QCOMPARE(probe.audio["codec_name"].toString(), audioCodec);
    if (promise.sampleRate > 0)
        QCOMPARE(probe.audio["sample_rate"].toString().toInt(), promise.sampleRate);
    if (promise.channels > 0)
        QCOMPARE(probe.audio["channels"].toInt(), promise.channels);

    const ToolRun decode = RunTool(SystemEncoder, {"-nostdin", "-v", "error", "-i", output, "-f", "null", "-"});
    QVERIFY2(decode.exitCode == 0 && decode.err.isEmpty(), decode.err.constData());
}

QTEST_GUILESS_MAIN(TestProfilesRealEncoder)
#include "tst_profiles_realencoder.moc"
