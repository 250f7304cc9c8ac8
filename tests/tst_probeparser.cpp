/*
 * Exercises how the console output of an ffmpeg probe becomes a details line, a thumbnail and a
 * finished row. Text goes through ConsoleLineAssembler and ReadProbeDelivery, or straight into
 * ReadProbeLine, and gathers in a ProbeDetails. FinishProbeOutput must come after the last
 * delivery, because a line that may still be repeated in full is not read until then.
 * ProbeDetailsLine then formats the result, and VideoInfoTerminate writes it with the picture into
 * the row that has the same VideoID. Most parsing tests are table-driven, while the row tests
 * build their own EntryRows and temporary files.
 */
#include "encoder/consolelineassembler.h"
#include "engine/entryrows.h"
#include "engine/videolist.h"
#include "intake/probeoutcome.h"
#include "intake/probeparser.h"
#include "intake/thumbnailloader.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

// Qt Test runs the private slots as tests in the order declared. A slot whose name ends in _data
// fills the table for the slot of the same name, which then runs once per table row, so the two
// names must stay in step.
class TestProbeParser : public QObject
{
    Q_OBJECT

private slots:
    void readLines_data();
    void readLines();
    void deliveries_data();
    void deliveries();
    void oneReadAndLineByLine_data();
    void oneReadAndLineByLine();
    void logLines_data();
    void logLines();
    void sizeText_data();
    void sizeText();
    void detailsLine_data();
    void detailsLine();
    void thumbnail_data();
    void thumbnail();
    void phoneVideoDetailsLine();
    void terminateFillsRow();
    void terminateFindsMovedRow();
    void terminateAfterRowRemoved();
    void terminateWithoutDefaultPicture();

private:
    // Declared outside the slots section, so Qt Test does not run it as a test.
    static QImage tinyJpeg();
};

// Console lines as the encoder prints them, fed one delivery at a time.
void TestProbeParser::readLines_data()
{
    // QTest matches the streamed values to the columns by position and type, so each row must give
    // the lines, codec, resolution, duration and detailsRead in this order. An empty string means
    // that nothing was found for that field.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("resolution");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<bool>("detailsRead");

    const QString h264 = QStringLiteral(
        "    Stream #0:0(und): Video: h264 (High), yuv420p, 1280x720 [SAR 1:1 DAR 16:9], 25 fps, 25 tbr");
    // Split at commas and counted from 0, the text after "Video:" gives "h264 (High)", "yuv420p"
    // and "1280x720 [SAR ...", so the size is item 2. The profile in brackets must not reach the
    // codec, and the aspect part must not reach the resolution.
    QTest::newRow("codec with profile, size in item 2")
        << QStringList{h264} << "h264"
        << "1280x720"
        << "" << true;
    QTest::newRow("codec alone, PAR")
        << QStringList{"    Stream #0:0: Video: mpeg4, yuv420p, 640x480 [PAR 1:1 DAR 4:3], 25 tbr"}
        << "mpeg4"
        << "640x480"
        << "" << true;
    // The comma inside "yuv420p(tv, bt709)" splits the pixel format in two, which moves "640x480"
    // from item 2 to item 3.
    QTest::newRow("pixel format with comma pushes size to item 3")
        << QStringList{"    Stream #0:0: Video: mpeg4 (Simple Profile), yuv420p(tv, bt709), 640x480 [SAR 1:1 DAR 4:3]"}
        << "mpeg4"
        << "640x480"
        << "" << true;
    // The codec item itself holds an x in "0x31637661", so the first x on the line does not mark
    // the size.
    QTest::newRow("current encoder stream line")
        << QStringList{"  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(progressive), "
                       "320x240 [SAR 1:1 DAR 4:3], 58 kb/s, 25 fps, 25 tbr, 12800 tbn (default)"}
        << "h264"
        << "320x240"
        << "" << true;
    QTest::newRow("size without aspect")
        << QStringList{"Stream #0:1: Video: vp9, yuv420p, 1920x1080, 30 fps"} << "vp9"
        << "1920x1080"
        << "" << true;
    // A stream line with too few items still counts as read: the codec is kept, the resolution
    // stays empty and detailsRead is true.
    QTest::newRow("fewer than three items")
        << QStringList{"Stream #0:0: Video: rawvideo"} << "rawvideo"
        << ""
        << "" << true;
    QTest::newRow("no x in items 2 and 3")
        << QStringList{"Stream #0:0: Video: h264, yuv420p, unknown"} << "h264"
        << ""
        << "" << true;
    // For streams the first video line wins: the mjpeg line describes the snapshot being written,
    // and taking it would turn h264 at 1280x720 into mjpeg at 143x90. Durations follow the
    // opposite rule, as a row further down shows.
    QTest::newRow("the picture written later does not replace the input's stream")
        << QStringList{h264,
                       "  Stream #0:0(und): Video: mjpeg, yuvj420p(pc, progressive), 143x90 [SAR 120:143 DAR 4:3], q=2-31"}
        << "h264"
        << "1280x720"
        << "" << true;
    QTest::newRow("audio stream only")
        << QStringList{"  Stream #0:0: Audio: mp3, 44100 Hz, mono, fltp, 64 kb/s"} << ""
        << ""
        << "" << false;
    // This line holds "Stream" and codec names but no "Video:", so it must leave all fields alone.
    QTest::newRow("stream mapping is not a stream description")
        << QStringList{"  Stream #0:0 -> #0:0 (h264 (native) -> mjpeg (native))"} << ""
        << ""
        << "" << false;
    // The reverse case: "Video:" is followed by three items, the last shaped like a size, but
    // without "Stream" in front the line must be ignored.
    QTest::newRow("Video: without Stream")
        << QStringList{"[mjpeg @ 0x1] Video: not a stream, a, 1x1"} << ""
        << ""
        << "" << false;
    // "00:01:23.45" loses everything from the dot on, leaving "00:01:23". A duration does not set
    // detailsRead, which stands for the video stream line alone.
    QTest::newRow("duration cut at the first dot")
        << QStringList{"  Duration: 00:01:23.45, start: 0.000000, bitrate: 1205 kb/s"} << ""
        << ""
        << "00:01:23" << false;
    QTest::newRow("duration N/A")
        << QStringList{"  Duration: N/A, start: 0.000000, bitrate: N/A"} << ""
        << ""
        << "Unknown" << false;
    QTest::newRow("the last duration wins")
        << QStringList{"  Duration: 00:00:05.00, start: 0.0", "  Duration: 00:10:00.00, start: 0.0"}
        << ""
        << ""
        << "00:10:00" << false;
    // The container's own "DURATION" tag and a lower-case "stream ... video:" line must both be
    // passed over. A search that ignored case would take a duration from the first and a 2x2 video
    // from the second.
    QTest::newRow("tests are case-sensitive")
        << QStringList{"      DURATION        : 00:00:01.000000000", "  stream #0:0: video: h264, yuv420p, 2x2"}
        << ""
        << ""
        << "" << false;
    // Stream lines of ffmpeg 5.1, whose colour details hold commas of their own.
    QTest::newRow("phone video")
        << QStringList{"  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(tv, bt709, progressive), "
                       "1920x1080 [SAR 1:1 DAR 16:9], 257 kb/s, 30 fps, 30 tbr, 15360 tbn (default)"}
        << "h264"
        << "1920x1080"
        << "" << true;
    // Here the brackets hold "tv, bt470bg, top first", so a plain split at commas would put
    // "720x576" at item 4. Looking at items 2 and 3 alone would miss it.
    QTest::newRow("broadcast interlaced")
        << QStringList{"  Stream #0:0[0x100]: Video: mpeg2video (Main) ([2][0][0][0] / 0x0002), yuv420p(tv, bt470bg, top first), "
                       "720x576 [SAR 1:1 DAR 5:4], 25 fps, 25 tbr, 90k tbn"}
        << "mpeg2video"
        << "720x576"
        << "" << true;
    QTest::newRow("three colour names")
        << QStringList{"  Stream #0:0[0x100]: Video: mpeg2video (Main) ([2][0][0][0] / 0x0002), "
                       "yuv420p(tv, bt470bg/bt470bg/bt709, top first), 720x576 [SAR 1:1 DAR 5:4], 25 fps, 25 tbr, 90k tbn"}
        << "mpeg2video"
        << "720x576"
        << "" << true;
    QTest::newRow("plain test pattern")
        << QStringList{"  Stream #0:0: Video: mpeg4 (Simple Profile) (FMP4 / 0x34504D46), yuv420p, 320x240 [SAR 1:1 DAR 4:3], "
                       "25 fps, 25 tbr, 25 tbn"}
        << "mpeg4"
        << "320x240"
        << "" << true;
    // The cover is no video, nor is the picture the probe makes of it.
    QTest::newRow("audio file with cover art")
        << QStringList{"  Duration: 00:00:01.04, start: 0.025056, bitrate: 200 kb/s",
                       "  Stream #0:0: Audio: mp3, 44100 Hz, mono, fltp, 64 kb/s",
                       "  Stream #0:1: Video: mjpeg (Baseline), yuvj444p(pc, bt470bg/unknown/unknown), 300x300 [SAR 1:1 DAR 1:1], "
                       "90k tbr, 90k tbn (attached pic)",
                       "Output #0, mjpeg, to 'snap1.jpg':",
                       "  Stream #0:0: Video: mjpeg, yuvj444p(pc, bt470bg/unknown/unknown, progressive), 143x90 [SAR 1:1 DAR 1:1], "
                       "q=2-31, 200 kb/s, 90k fps, 90k tbn"}
        << ""
        << ""
        << "00:00:01" << false;
    // "none" stands where the pixel format would be and no size follows. The x in "0x001B" belongs
    // to the codec item and must not be taken for a size, so the codec is known while the
    // resolution stays empty.
    QTest::newRow("a stream whose size is not known yet has none")
        << QStringList{"  Stream #0:0[0x100]: Video: h264 ([27][0][0][0] / 0x001B), none, 90k tbr, 90k tbn"} << "h264"
        << ""
        << "" << true;
    // Shared by the rotation rows below. The stream line gives the stored size, 1920x1080, and the
    // rotation arrives some lines later as side data, so the resolution can still change after the
    // stream line has been read.
    const QString upright = QStringLiteral(
        "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(progressive), 1920x1080 [SAR 1:1 DAR 16:9], "
        "26 kb/s, 25 fps, 25 tbr, 12800 tbn (default)");
    // A quarter turn swaps width and height, so 1920x1080 becomes 1080x1920. The sign makes no
    // difference, and the half turn in the next row leaves the size as it is.
    QTest::newRow("a phone held upright shows the size on its side")
        << QStringList{upright, "    Metadata:", "      handler_name    : VideoHandler", "    Side data:",
                       "      displaymatrix: rotation of -90.00 degrees"}
        << "h264"
        << "1080x1920"
        << "" << true;
    QTest::newRow("turned a half keeps the size")
        << QStringList{upright, "    Side data:", "      displaymatrix: rotation of 180.00 degrees"} << "h264"
        << "1920x1080"
        << "" << true;
    QTest::newRow("turned a quarter the other way")
        << QStringList{upright, "    Side data:", "      displaymatrix: rotation of 90.00 degrees"} << "h264"
        << "1080x1920"
        << "" << true;
    // Side data belongs to the stream line printed last before it. The rotation here follows
    // stream 0:1, so the size taken from stream 0:0 must stay 1920x1080.
    QTest::newRow("another stream's rotation does not turn the video")
        << QStringList{upright, "  Stream #0:1[0x2](und): Video: h264 (High), yuv420p, 320x240, 25 fps",
                       "    Side data:", "      displaymatrix: rotation of -90.00 degrees"}
        << "h264"
        << "1920x1080"
        << "" << true;
    // The words match a real rotation line, but they stand after "comment :" as a tag's value.
    // Looking for the words anywhere in the line would turn the video by mistake.
    QTest::newRow("a rotation tag value turns nothing")
        << QStringList{upright, "    Metadata:", "      comment         : displaymatrix: rotation of -90.00 degrees"}
        << "h264"
        << "1920x1080"
        << "" << true;
    QTest::newRow("elementary stream: duration unknown")
        << QStringList{"  Duration: N/A, bitrate: N/A"} << ""
        << ""
        << "Unknown" << false;
    // "00:0" has no dot and is not a full time, so it becomes "Unknown" and the fragment is not
    // shown.
    QTest::newRow("a cut duration line is no time")
        << QStringList{"  Duration: 00:0"} << ""
        << ""
        << "Unknown" << false;
    // Tag values are printed as they stand; they must never pass for the report.
    QTest::newRow("tags are neither duration nor stream")
        << QStringList{"Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'clip.mp4':", "  Metadata:",
                       "    title           : Duration: 99:99:99.00, Stream Video: evil, x, 6x6",
                       "                    : Duration: 11:11:11.00,",
                       "  Duration: 00:00:01.00, start: 0.000000, bitrate: 67 kb/s", h264, "    Metadata:",
                       "      handler_name    : Duration: 22:22:22.00,"}
        << "h264"
        << "1280x720"
        << "00:00:01" << true;
    // The title comes before the real video line. As the first video stream wins, accepting the
    // tag would give the codec "evil" and also shut out the h264 line that follows.
    QTest::newRow("a stream title is no stream")
        << QStringList{"  Stream #0:0: Audio: mp3, 44100 Hz, mono, fltp, 64 kb/s", "    Metadata:",
                       "      title           : Stream Video: evil, x, 6x6", h264}
        << "h264"
        << "1280x720"
        << "" << true;
    QTest::newRow("duration and stream together")
        << QStringList{"Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'clip.mp4':",
                       "  Duration: 00:00:01.00, start: 0.000000, bitrate: 67 kb/s", h264}
        << "h264"
        << "1280x720"
        << "00:00:01" << true;
}

// Feeds whole lines straight to ReadProbeLine, without the holding back that ReadProbeDelivery
// does.
void TestProbeParser::readLines()
{
    QFETCH(QStringList, lines);
    ProbeDetails probe;
    probe.VideoID = QStringLiteral("7");
    for (const QString &line : lines)
        ReadProbeLine(probe, line);
    // ReadProbeLine deals with a line at once, so no line is left waiting and finishing must have
    // nothing to report.
    QVERIFY(FinishProbeOutput(probe).isEmpty());
    QTEST(probe.Codec, "codec");
    QTEST(probe.Resolution, "resolution");
    QTEST(probe.DurationText, "duration");
    QTEST(probe.DetailsRead, "detailsRead");
}

using Deliveries = QList<std::pair<QString, bool>>;

// Deliveries as the runner makes them: a line cut by a read comes first in part,
// then again in full without starting a new line.
void TestProbeParser::deliveries_data()
{
    // In each pair the flag tells whether the text starts a new line. False means that it repeats
    // the line before it, now in full, and replaces the partial text.
    QTest::addColumn<Deliveries>("deliveries");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("resolution");
    QTest::addColumn<QString>("duration");

    const QString stream = QStringLiteral("  Stream #0:0(und): Video: vp9 (Profile 0), yuv420p(tv), 320x240, SAR 1:1 DAR 4:3, 25 fps");
    // The first 46 characters end in "yu", inside the pixel format and before the size. The audio
    // line then starts a new line, which shows that the stream line before it is complete.
    QTest::newRow("a cut stream line: the whole one is used")
        << Deliveries{{stream.left(46), true}, {stream, false}, {"  Stream #0:1: Audio: opus", true}} << "vp9"
        << "320x240"
        << "";
    // The first 29 characters end in "vp". Reading that part at once would fix the codec as "vp",
    // because a later video line does not replace the first.
    QTest::newRow("cut inside the codec")
        << Deliveries{{stream.left(29), true}, {stream, false}} << "vp9"
        << "320x240"
        << "";
    // No further line arrives to show that this one is complete, so its details appear only
    // through FinishProbeOutput.
    QTest::newRow("the last line is read when the output ends") << Deliveries{{stream, true}} << "vp9"
                                                                << "320x240"
                                                                << "";
    QTest::newRow("a cut duration line: the whole one is used")
        << Deliveries{{"  Duration: 00:0", true}, {"  Duration: 00:01:02.50, start: 0.0", false}} << ""
        << ""
        << "00:01:02";
    // The cut falls just before "(attached pic)", the one mark that tells a cover from a video.
    // Read too early, the part would pass for a png video of 64x64, which is why a line has to
    // wait until it is known to be whole.
    QTest::newRow("a cut cover line is not taken for the video")
        << Deliveries{{"  Stream #0:1: Video: png, rgb24(pc), 64x64 [SAR 1:1 DAR 1:1], 90k tbr, 90k tbn", true},
                      {"  Stream #0:1: Video: png, rgb24(pc), 64x64 [SAR 1:1 DAR 1:1], 90k tbr, 90k tbn (attached pic)", false}}
        << ""
        << ""
        << "";
}

void TestProbeParser::deliveries()
{
    // The alias is needed here: written out, the type has a comma between its template arguments,
    // which the macro would take as the start of another argument.
    QFETCH(Deliveries, deliveries);
    ProbeDetails probe;
    for (const auto &[line, startsOnNewLine] : deliveries)
        ReadProbeDelivery(probe, line, startsOnNewLine);
    // Reads the line still held back. Without this call the row with a single delivery would end
    // with empty fields.
    FinishProbeOutput(probe);
    QTEST(probe.Codec, "codec");
    QTEST(probe.Resolution, "resolution");
    QTEST(probe.DurationText, "duration");
}

// The same console output, arriving in one read (so cut in chunks of 1024 bytes) or
// a line at a time, gives the same details line, wherever a chunk cuts the stream line.
void TestProbeParser::oneReadAndLineByLine_data()
{
    // Where the first read's 1024 bytes end inside the stream line: in its
    // "Stream", its codec, its pixel format, its size, after it.
    QTest::addColumn<int>("cutAt");
    // With 23 the first chunk ends after the "v" of "vp9", with 60 after the "pr" of
    // "progressive". With 130 it holds the whole stream line and just its line break falls into
    // the next chunk.
    for (int cutAt : {1, 10, 23, 27, 40, 60, 82, 86, 100, 130})
        QTest::addRow("cut after %d bytes of the stream line", cutAt) << cutAt;
}

void TestProbeParser::oneReadAndLineByLine()
{
    QFETCH(int, cutAt);
    // Builds the same output each time, with a title tag of adjustable length. The title stands
    // before the stream line, so each byte of padding moves that line one byte further on.
    const auto consoleWith = [](int padding) -> QByteArray {
        return "ffmpeg version 5.1.9-0+deb12u1 Copyright (c) 2000-2026 the FFmpeg developers\n"
               "  built with gcc 12 (Debian 12.2.0-14)\n"
               "  libavutil      57. 28.100 / 57. 28.100\n"
               "  libavcodec     59. 37.100 / 59. 37.100\n"
               "  libavformat    59. 27.100 / 59. 27.100\n"
               "Input #0, matroska,webm, from 'clip.webm':\n"
               "  Metadata:\n"
               "    title           : "
               + QByteArray(padding, 'x')
               + "\n"
                 "    ENCODER         : Lavf59.27.100\n"
                 "  Duration: 00:00:10.00, start: 0.000000, bitrate: 1205 kb/s\n"
                 "  Stream #0:0: Video: vp9 (Profile 0), yuv420p(tv, bt709, progressive), 320x240, SAR 1:1 DAR 4:3, 25 fps, "
                 "25 tbr, 1k tbn (default)\n"
                 "    Metadata:\n"
                 "      ENCODER         : Lavc59.37.100 libvpx-vp9\n"
                 "      DURATION        : 00:00:10.000000000\n"
                 "  Stream #0:1: Audio: opus, 48000 Hz, stereo, fltp (default)\n"
                 "Stream mapping:\n"
                 "  Stream #0:0 -> #0:0 (vp9 (libvpx-vp9) -> mjpeg (native))\n"
                 "Output #0, mjpeg, to 'snap1.jpg':\n"
                 "  Stream #0:0: Video: mjpeg, yuvj420p(pc, bt709, progressive), 143x90 [SAR 1:1 DAR 4:3], q=2-31, 200 kb/s\n"
                 "frame=    1 fps=0.0 q=4.0 Lsize=N/A time=00:00:00.04 bitrate=N/A speed=3.1x\r\n";
    };
    // The offset without padding shows how much is needed to start the stream line cutAt bytes
    // before the end of the first chunk. The check below confirms the place. Text added ahead of
    // the stream line must stay short enough for the padding not to become negative, even when
    // cutAt is 130.
    const qsizetype streamAt = consoleWith(0).indexOf("  Stream #0:0: Video:");
    const QByteArray console = consoleWith(int(ConsoleLineAssembler::ChunkSize - streamAt - cutAt));
    QCOMPARE(console.indexOf("  Stream #0:0: Video:"), ConsoleLineAssembler::ChunkSize - cutAt);

    // Runs one way of arrival from start to end with a new probe and a new assembler, so the two
    // runs share no state. The order matters: finish() hands over what the assembler still holds,
    // and only then may FinishProbeOutput read the last held line.
    const auto detailsOf = [](const QList<QByteArray> &reads) {
        ProbeDetails probe;
        probe.SourceExt = QStringLiteral("webm");
        ConsoleLineAssembler assembler;
        const auto deliver = [&probe](const ConsoleLineAssembler::Deliveries &deliveries) {
            for (const ConsoleLineAssembler::Delivery &delivery : deliveries)
                ReadProbeDelivery(probe, delivery.line, delivery.startsOnNewLine);
        };
        for (const QByteArray &read : reads)
            deliver(assembler.feed(read));
        deliver(assembler.finish());
        FinishProbeOutput(probe);
        return ProbeDetailsLine(probe, QLocale(QLocale::English, QLocale::UnitedStates));
    };
    QList<QByteArray> lines;
    // Cuts after each line break and keeps the break in the piece. The console text must end in a
    // line break: otherwise indexOf gives -1, end becomes 0 and the loop starts again from the
    // beginning without end.
    for (qsizetype from = 0; from < console.size();) {
        const qsizetype end = console.indexOf('\n', from) + 1;
        lines << console.mid(from, end - from);
        from = end;
    }
    // FileSize is never set in these runs, hence 0.00 MB. Comparing both runs with one fixed text
    // also catches the case where both are wrong in the same way.
    const QString expected = QStringLiteral("Format: WEBM VP9 - 320x240   Duration: 00:00:10   Filesize: 0.00 MB");
    QCOMPARE(detailsOf(lines), expected);
    QCOMPARE(detailsOf({console}), expected);
}

void TestProbeParser::logLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("log");
    QTest::newRow("duration") << "  Duration: 00:01:23.45, start: 0.0"
                              << QStringList{"Video 7 - Duration: 00:01:23"};
    // The log takes the text after "Duration: " up to the first dot, and here that dot is in the
    // start time: "N/A, start: 0.000000" becomes "N/A, start: 0". The duration field shows
    // "Unknown" for the same line, so the log text and the field are made differently.
    QTest::newRow("N/A is logged as cut")
        << "  Duration: N/A, start: 0.000000, bitrate: N/A" << QStringList{"Video 7 - Duration: N/A, start: 0"};
    // The log keeps all the text after "Video: ", not just the codec and size, but drops the two
    // spaces at the end.
    QTest::newRow("details") << "  Stream #0:0: Video: mpeg4, yuv420p, 640x480  "
                             << QStringList{"Video 7 - Details: mpeg4, yuv420p, 640x480"};
    QTest::newRow("other lines give none") << "Press [q] to stop, [?] for help" << QStringList{};
}

void TestProbeParser::logLines()
{
    QFETCH(QString, line);
    ProbeDetails probe;
    probe.VideoID = QStringLiteral("7");
    // Checks what ReadProbeLine returns. The "Video 7" in the expected text comes from the VideoID
    // set above.
    QTEST(ReadProbeLine(probe, line), "log");
}

void TestProbeParser::sizeText_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    QTest::newRow("empty") << qint64(0) << english << "0.00 MB";
    // 12,939,428 / 1,048,576 is about 12.34, so a MB here is 1024 x 1024 bytes.
    QTest::newRow("rounded to two decimals") << qint64(12'939'428) << english << "12.34 MB";
    // 1,048,576,000 bytes are 1000 x 1,048,576, and this value still counts as MB. One byte more
    // changes the unit, and dividing by 1,073,741,824 gives 0.98, so the number shown drops below
    // 1 at the switch.
    QTest::newRow("exactly 1000 MiB stays MB") << qint64(1'048'576'000) << english << "1,000.00 MB";
    QTest::newRow("one byte more is GB") << qint64(1'048'576'001) << english << "0.98 GB";
    // The cast on the first factor makes the whole product 64-bit. As plain int, 5 x 1024 x 1024 x
    // 1024 would overflow.
    QTest::newRow("over 4 GiB") << qint64(5) * 1024 * 1024 * 1024 << english << "5.00 GB";
    QTest::newRow("regional separators") << qint64(1'048'576'000) << german << "1.000,00 MB";
    QTest::newRow("regional decimal in GB") << qint64(1'610'612'736) << german << "1,50 GB";
    // The C locale leaves out group separators by default, so the function has to ask for them to
    // give "1,000.00".
    QTest::newRow("thousands separator also in the C locale") << qint64(1'048'576'000) << QLocale::c()
                                                              << "1,000.00 MB";
}

void TestProbeParser::sizeText()
{
    QFETCH(qint64, bytes);
    QFETCH(QLocale, locale);
    QTEST(ProbeSizeText(bytes, locale), "expected");
}

void TestProbeParser::detailsLine_data()
{
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("resolution");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("video") << "mp4"
                           << "h264"
                           << "1280x720"
                           << "00:01:23" << qint64(12'939'428)
                           << "Format: MP4 H264 - 1280x720   Duration: 00:01:23   Filesize: 12.34 MB";
    // Without a codec and resolution, the " - " between them must go too, leaving "Format: MP3"
    // and no stray dash.
    QTest::newRow("audio: no resolution part") << "Mp3"
                                               << ""
                                               << ""
                                               << "00:03:10" << qint64(3'145'728)
                                               << "Format: MP3   Duration: 00:03:10   Filesize: 3.00 MB";
    // The label "Duration: " stays when its value is empty, so its own space and the three
    // separating spaces make four in a row. 1024 bytes are about 0.001 MB and round to 0.00.
    QTest::newRow("not media: extension alone, empty duration")
        << "txt"
        << ""
        << ""
        << "" << qint64(1024) << "Format: TXT   Duration:    Filesize: 0.00 MB";
    QTest::newRow("no extension: codec alone") << ""
                                               << "mpeg4"
                                               << "640x480"
                                               << "Unknown" << qint64(0)
                                               << "Format: MPEG4 - 640x480   Duration: Unknown   Filesize: 0.00 MB";
    QTest::newRow("nothing known") << ""
                                   << ""
                                   << ""
                                   << "" << qint64(0)
                                   << "Format:    Duration:    Filesize: 0.00 MB";
    // The accented letter keeps its lower case, so "média" gives "MéDIA". A Unicode-aware
    // conversion such as QString::toUpper would change it as well and fail this row.
    QTest::newRow("only a to z are upper-cased") << QStringLiteral(u"m\u00e9dia") << "h264"
                                                 << "2x2"
                                                 << "" << qint64(0)
                                                 << QStringLiteral(u"Format: M\u00e9DIA H264 - 2x2   Duration:    Filesize: 0.00 MB");
}

void TestProbeParser::detailsLine()
{
    ProbeDetails probe;
    QFETCH(QString, ext);
    QFETCH(QString, codec);
    QFETCH(QString, resolution);
    QFETCH(QString, duration);
    QFETCH(qint64, bytes);
    probe.SourceExt = ext;
    probe.Codec = codec;
    probe.Resolution = resolution;
    probe.DurationText = duration;
    probe.FileSize = bytes;
    // The locale is passed in rather than taken from the machine, so the expected size text holds
    // wherever the test runs.
    QTEST(ProbeDetailsLine(probe, QLocale(QLocale::English, QLocale::UnitedStates)), "expected");
}

// Returns an unencoded image of 143x90, the size of the snapshot in the sample output. The JPEG
// encoding happens when the callers save it.
QImage TestProbeParser::tinyJpeg()
{
    QImage image(143, 90, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

void TestProbeParser::thumbnail_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QSize>("pictureSize"); // invalid: no picture
    QTest::addColumn<bool>("fileKept");

    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(tinyJpeg().save(&buffer, "JPEG"));

    const QSize defaultSize(48, 48);
    QTest::newRow("no file") << QByteArray() << int(ThumbnailOutcome::NoFile) << QSize() << false;
    // The bytes are those of a JPEG's beginning, yet the file is judged by its length before its
    // content. The explicit length of 5 is needed because the last byte is zero and would
    // otherwise end the string.
    QTest::newRow("5 bytes: default picture")
        << QByteArray("\xff\xd8\xff\xe0\x00", 5) << int(ThumbnailOutcome::TooSmall) << defaultSize << false;
    QTest::newRow("9 bytes: default picture")
        << QByteArray(9, 'x') << int(ThumbnailOutcome::TooSmall) << defaultSize << false;
    // With the row above this fixes the limit: 9 bytes are too small and give the default picture,
    // while 10 bytes go to the decoder. A failed decode gives no picture, not the default one, and
    // leaves the file in place.
    QTest::newRow("10 bytes of junk: decode fails, file kept")
        << QByteArray(10, 'x') << int(ThumbnailOutcome::DecodeFailed) << QSize() << true;
    // Keeps the first two bytes of a real JPEG and adds 200 zero bytes, so the file is long enough
    // and starts correctly but cannot be decoded.
    QTest::newRow("corrupt JPEG: file kept")
        << jpeg.left(2) + QByteArray(200, '\0') << int(ThumbnailOutcome::DecodeFailed) << QSize() << true;
    // The probe's picture is kept at the size the slide draws it.
    QTest::newRow("JPEG: decoded at the drawn size and deleted")
        << jpeg << int(ThumbnailOutcome::Decoded) << QSize(81, 51) << false;
    QByteArray narrow;
    QBuffer narrowBuffer(&narrow);
    narrowBuffer.open(QIODevice::WriteOnly);
    QVERIFY(QImage(143, 40, QImage::Format_RGB32).save(&narrowBuffer, "JPEG"));
    // 143x40 fitted to a width of 81 has a height of 40 x 81 / 143 = 22.6, which is cut to 22, not
    // rounded up.
    QTest::newRow("wide JPEG keeps its aspect") << narrow << int(ThumbnailOutcome::Decoded) << QSize(81, 22) << false;
    QByteArray small;
    QBuffer smallBuffer(&small);
    smallBuffer.open(QIODevice::WriteOnly);
    QVERIFY(QImage(40, 30, QImage::Format_RGB32).save(&smallBuffer, "JPEG"));
    QTest::newRow("small JPEG is not enlarged") << small << int(ThumbnailOutcome::Decoded) << QSize(40, 30) << false;
}

void TestProbeParser::thumbnail()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString snap = dir.filePath(QStringLiteral("snap3.jpg"));
    // The file object lives in this block alone, so it is closed and its bytes are written out
    // before TakeThumbnail opens the path.
    if (!content.isEmpty()) {
        QFile file(snap);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Must have the same size as defaultSize in the table, since the rows for files that are too
    // small recognise the default picture by its size.
    QImage defaultPicture(48, 48, QImage::Format_ARGB32);
    defaultPicture.fill(Qt::red);

    const ThumbnailResult result = TakeThumbnail(snap, defaultPicture);
    QTEST(int(result.outcome), "outcome");
    QFETCH(QSize, pictureSize);
    // An invalid QSize in the table stands for a null picture, so the size is compared only where
    // a picture is expected.
    QCOMPARE(result.picture.isNull(), !pictureSize.isValid());
    if (pictureSize.isValid())
        QCOMPARE(result.picture.size(), pictureSize);
    QTEST(QFile::exists(snap), "fileKept");
}

void TestProbeParser::terminateFillsRow()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    EntryRows rows;
    // A reference into the rows, not a copy, so the checks further down see what
    // VideoInfoTerminate writes.
    const Tconv_video &entry = rows.addEntry(dir.filePath(QStringLiteral("clip.mp4")));
    const QString snap = dir.filePath(QStringLiteral("snap1.jpg"));
    QVERIFY(tinyJpeg().save(snap, "JPEG"));

    ProbeDetails probe;
    probe.VideoID = entry.VideoID;
    probe.SourceExt = entry.SourceExt;
    probe.FileSize = 2 * 1048576;
    for (const char *line : {"  Duration: 00:00:01.00, start: 0.000000, bitrate: 67 kb/s",
                             "  Stream #0:0(und): Video: h264 (High), yuv420p, 320x240 [SAR 1:1 DAR 4:3], 25 fps"})
        VideoInfoRead(probe, QString::fromLatin1(line), true);
    // The stream line is the last one delivered, with nothing after it to show that it is
    // complete. The output therefore has to be finished before VideoInfoTerminate builds the
    // details from the probe.
    VideoInfoFinish(probe);

    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::green);
    const ProbeOutcome outcome = VideoInfoTerminate(rows, probe, snap, QImage(), icon,
                                                    QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(outcome.rowFound);
    QCOMPARE(outcome.thumbnail.outcome, ThumbnailOutcome::Decoded);
    QCOMPARE(entry.Details, QStringLiteral("Format: MP4 H264 - 320x240   Duration: 00:00:01   Filesize: 2.00 MB"));
    QCOMPARE(entry.State, RowState::Ready);
    QCOMPARE(entry.ActionPicture, icon);
    QCOMPARE(entry.Thumbnail.size(), ThumbnailBox);
    // The snapshot is removed once its picture has been decoded into the row.
    QVERIFY(!QFile::exists(snap));
    // The bar belongs to the conversion engine.
    QCOMPARE(entry.Percent, 0);
}

// The whole probe output of a phone-style clip made by ffmpeg 5.1.
void TestProbeParser::phoneVideoDetailsLine()
{
    ProbeDetails probe;
    probe.VideoID = QStringLiteral("1");
    probe.SourceExt = QStringLiteral("mp4");
    probe.FileSize = 1048576;
    // Neighbouring literals without a comma form one console line, as in the stream line here.
    // Leaving out a comma between two entries would join them without any compile error.
    for (const char *line : {
             "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'phone.mp4':", "  Metadata:", "    major_brand     : isom",
             "    minor_version   : 512", "    compatible_brands: isomiso2avc1mp41", "    encoder         : Lavf59.27.100",
             "  Duration: 00:00:01.00, start: 0.000000, bitrate: 268 kb/s",
             "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(tv, bt709, progressive), "
             "1920x1080 [SAR 1:1 DAR 16:9], 257 kb/s, 30 fps, 30 tbr, 15360 tbn (default)",
             "    Metadata:", "      handler_name    : VideoHandler", "      vendor_id       : [0][0][0][0]",
             "      encoder         : Lavc59.37.100 libx264"})
        ReadProbeLine(probe, QString::fromLatin1(line));
    QCOMPARE(ProbeDetailsLine(probe, QLocale(QLocale::English, QLocale::UnitedStates)),
             QStringLiteral("Format: MP4 H264 - 1920x1080   Duration: 00:00:01   Filesize: 1.00 MB"));
}

void TestProbeParser::terminateFindsMovedRow()
{
    EntryRows rows;
    rows.addEntry(QStringLiteral("/nowhere/a.avi"));
    rows.addEntry(QStringLiteral("/nowhere/b.mkv"));
    // The row with ID 1 now stands second. The probe knows just its VideoID, so the result must
    // reach a.avi by ID; going by the old position would fill b.mkv.
    QVERIFY(rows.move(1, 0));

    ProbeDetails probe;
    probe.VideoID = QStringLiteral("1");
    probe.SourceExt = QStringLiteral("avi");
    QVERIFY(VideoInfoTerminate(rows, probe, QStringLiteral("/nowhere/snap1.jpg"), QImage()).rowFound);
    const Tconv_video &probed = *rows.entry(QStringLiteral("1"));
    QCOMPARE(probed.State, RowState::Ready);
    // Details is tested by its beginning, so this test settles neither the duration nor the size
    // text.
    QVERIFY(probed.Details->startsWith(QLatin1String("Format: AVI   Duration: ")));
    // The other row must still be waiting for its own probe.
    QCOMPARE(rows.state(QStringLiteral("2")), RowState::Probing);
    QVERIFY(probed.Thumbnail.isNull());
}

void TestProbeParser::terminateAfterRowRemoved()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    EntryRows rows;
    rows.addEntry(dir.filePath(QStringLiteral("a.avi")));
    rows.addEntry(dir.filePath(QStringLiteral("b.avi")));
    // The row goes away while its probe could still be running, so the result arrives with an ID
    // that no longer has a row.
    rows.remove(QStringLiteral("1"));
    const QString snap = dir.filePath(QStringLiteral("snap1.jpg"));
    QVERIFY(tinyJpeg().save(snap, "JPEG"));

    ProbeDetails probe;
    probe.VideoID = QStringLiteral("1");
    const ProbeOutcome outcome = VideoInfoTerminate(rows, probe, snap, QImage());
    QVERIFY(!outcome.rowFound);
    // The video list still finds the removed video, and its details must stay unset: a late result
    // may not write to it.
    QVERIFY(!rows.videos().find(QStringLiteral("1"))->Details);
    QCOMPARE(rows.state(QStringLiteral("2")), RowState::Probing);
    // The picture is a good JPEG that would be deleted after decoding, so its presence shows that
    // without a row the snapshot is left untouched.
    QVERIFY(QFile::exists(snap));
}

void TestProbeParser::terminateWithoutDefaultPicture()
{
    // The default picture may be missing from the resources: the slide then shows none.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    EntryRows rows;
    rows.addEntry(dir.filePath(QStringLiteral("a.wav")));
    const QString snap = dir.filePath(QStringLiteral("snap1.jpg"));
    QFile file(snap);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Four bytes are under the limit of 10, which leads to the default picture. The close that
    // follows writes them to disk before the path is read, as the file object stays in scope.
    file.write("tiny");
    file.close();

    ProbeDetails probe;
    probe.VideoID = QStringLiteral("1");
    const ProbeOutcome outcome = VideoInfoTerminate(rows, probe, snap, DefaultThumbnailPicture());
    QCOMPARE(outcome.thumbnail.outcome, ThumbnailOutcome::TooSmall);
    // The row has to become ready whether or not a default picture could be loaded, and the
    // undersized snapshot is deleted all the same.
    QCOMPARE(rows.state(QStringLiteral("1")), RowState::Ready);
    QVERIFY(!QFile::exists(snap));
}

// Supplies main() and runs the slots. The .moc include after it is needed because the Q_OBJECT
// class is defined in a source file, so its generated code must be compiled where the class is
// visible.
QTEST_MAIN(TestProbeParser)
#include "tst_probeparser.moc"
