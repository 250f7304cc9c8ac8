/*
 * Checks the decisions behind a segmented conversion as plain calculations, without starting an
 * encoder. SegmentPlan::cut() turns a duration, a frame rate and key frames into segments,
 * SegmentPolicy::refusal() returns an empty text where cutting is allowed and a reason where it is
 * not, and a SegmentManifest has to come back from its text complete or not at all. Each test
 * takes its cases from the _data() function of the same name, and the tests share no state.
 */
#include "encoder/ffmpegprofiles.h"
#include "encoder/profileparams.h"
#include "engine/segmentmanifest.h"
#include "engine/segmentplan.h"
#include "engine/segmentpolicy.h"
#include "engine/sourcelayout.h"

#include <QtTest>

// Where a source is cut, which conversions are cut at all, and what a run leaves
// for the next one to go on from.
class TestSegmentPlan : public QObject
{
    Q_OBJECT

private slots:
    void cutsOnFramesAndKeyFrames_data();
    void cutsOnFramesAndKeyFrames();
    void cutOnlyWhereTheJoinStaysClean_data();
    void cutOnlyWhereTheJoinStaysClean();
    void cutOnlySourcesThatSeekExactly_data();
    void cutOnlySourcesThatSeekExactly();
    void manifestReadsBackOrNotAtAll_data();
    void manifestReadsBackOrNotAtAll();
};

void TestSegmentPlan::cutsOnFramesAndKeyFrames_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("frameRate");
    QTest::addColumn<QList<double>>("keyFrames");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("firstFrame");
    QTest::addColumn<QList<double>>("starts");

    QTest::newRow("even cuts") << 40.0 << 25.0 << QList<double>{} << 4 << 0.0 << QList<double>{0, 10, 20, 30};
    // The even cuts would be at 10, 20 and 30; the key frames lie 0.4, 0.4 and 1 second away and
    // replace them. They are given out of order on purpose: cut() must not rely on sorted input.
    QTest::newRow("key frames near the cuts are taken")
        << 40.0 << 25.0 << QList<double>{29.0, 9.6, 20.4} << 4 << 0.0 << QList<double>{0, 9.6, 20.4, 29.0};
    // 21.0 is one second from the cut at 20 and is taken; 5.0 is five seconds from the cut at 10,
    // which stays.
    QTest::newRow("a key frame far from the cut is not")
        << 40.0 << 25.0 << QList<double>{5.0, 21.0} << 4 << 0.0 << QList<double>{0, 10, 21.0, 30};
    // Thirds of a second at 30 frames a second are frames 10 and 20.
    QTest::newRow("a cut between frames goes to the nearest frame")
        << 1.0 << 30.0 << QList<double>{} << 3 << 0.0 << QList<double>{0, 10 / 30.0, 20 / 30.0};
    // A frame lasts 0.04 s, so six segments of 0.1 s cannot each hold one, and only two come back:
    // the count is an upper limit. A third start at 0.08 would leave 0.02 s, half a frame.
    QTest::newRow("too short for every segment to hold a frame")
        << 0.1 << 25.0 << QList<double>{} << 6 << 0.0 << QList<double>{0, 0.04};
    // Frames lie at 0.02 + n * 0.04, so the first cut is frame 250, at 10.02. The first segment
    // still starts at 0, not at the first frame.
    QTest::newRow("frames that start late: cuts on their grid")
        << 40.0 << 25.0 << QList<double>{} << 4 << 0.02 << QList<double>{0, 10.02, 20.02, 30.02};
    QTest::newRow("one segment") << 40.0 << 25.0 << QList<double>{} << 1 << 0.0 << QList<double>{0};
}

void TestSegmentPlan::cutsOnFramesAndKeyFrames()
{
    QFETCH(double, seconds);
    QFETCH(double, frameRate);
    QFETCH(QList<double>, keyFrames);
    QFETCH(int, count);
    QFETCH(double, firstFrame);
    QFETCH(QList<double>, starts);
    const QList<Segment> segments = SegmentPlan::cut(seconds, frameRate, keyFrames, count, firstFrame);
    // Compared before the loop, which uses the same index for both lists.
    QCOMPARE(segments.size(), starts.size());
    for (qsizetype i = 0; i < segments.size(); ++i) {
        QCOMPARE(segments[i].index, int(i));
        // The starts are computed in floating point, so they are compared with a tolerance far
        // below the length of a frame.
        QVERIFY2(qAbs(segments[i].start - starts[i]) < 1e-9, qPrintable(QString::number(segments[i].start)));
        // Each segment ends where the next begins; the last runs to the end.
        const double length = i + 1 < segments.size() ? segments[i + 1].start - segments[i].start : 0;
        // Length 0 stands for an open end: the even cuts of 40 seconds have the lengths 10, 10, 10
        // and 0.
        QVERIFY(qAbs(segments[i].length - length) < 1e-9);
    }
}

void TestSegmentPlan::cutOnlyWhereTheJoinStaysClean_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<double>("sourceRate");
    QTest::addColumn<bool>("cut");

    QTest::newRow("AVI default") << 1 << 25.0 << true;
    QTest::newRow("XviD default") << 91 << 25.0 << true;
    QTest::newRow("WMV default") << 121 << 25.0 << true;
    QTest::newRow("FLV default") << 131 << 25.0 << true;
    // This profile sets a frame rate itself. It is cut only when the source has that rate already,
    // as the next row shows with 25.
    QTest::newRow("a rate of its own, the source's") << 12 << 29.97 << true;
    QTest::newRow("a rate of its own, another") << 12 << 25.0 << false;
    QTest::newRow("x264 in AVI") << 6 << 29.97 << false;
    QTest::newRow("x264 in MKV") << 82 << 29.97 << false;
    // The container decides for x264: refused in AVI and MKV above, cut in MP4.
    QTest::newRow("x264 in MP4") << 270 << 25.0 << true;
    QTest::newRow("x264 in MP4 named by its extension") << 881 << 25.0 << true;
    QTest::newRow("x264 in MP4 where the copy cannot be made") << 880 << 25.0 << true;
    QTest::newRow("x265") << 210 << 25.0 << false;
    QTest::newRow("VP9") << 200 << 25.0 << false;
    QTest::newRow("AV1") << 220 << 25.0 << false;
    QTest::newRow("a DVD target") << 161 << 25.0 << false;
    QTest::newRow("sound only") << 111 << 25.0 << false;
    QTest::newRow("a stream copy") << 81 << 25.0 << false;
}

void TestSegmentPlan::cutOnlyWhereTheJoinStaysClean()
{
    QFETCH(int, profile);
    QFETCH(double, sourceRate);
    QFETCH(bool, cut);
    SourceLayout source;
    // Far above the least of 120 seconds passed below, so a refusal comes from the profile or the
    // frame rate, not from the length.
    source.seconds = 600;
    source.frameRate = sourceRate;
    source.hasVideo = source.hasAudio = source.exactSeek = true;
    // The numbers in the table are profile ids, not positions, and have to be looked up first.
    const TFFMPEG_Params_2 &chosen = FFMPEG_Profiles[size_t(ProfileIndexByID(profile))];
    const QString refused =
        SegmentPolicy::refusal(ProfileParamsFor(chosen, {}), chosen.extensionText(), source, 120);
    // On a mismatch the reason is printed, which tells why a conversion that should be cut was
    // refused.
    QVERIFY2(refused.isEmpty() == cut, qPrintable(refused));
}

void TestSegmentPlan::cutOnlySourcesThatSeekExactly_data()
{
    QTest::addColumn<bool>("exactSeek");
    QTest::addColumn<double>("videoStart");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<bool>("cut");
    // The row that is cut; each row after it changes one property, so that property alone causes
    // the refusal.
    QTest::newRow("indexed, together") << true << 0.0 << 600.0 << true;
    QTest::newRow("a stream without an index") << false << 0.0 << 600.0 << false;
    QTest::newRow("video after the sound") << true << 0.4 << 600.0 << false;
    QTest::newRow("no duration") << true << 0.0 << 0.0 << false;
    // One second below the least of 120 that the test passes.
    QTest::newRow("shorter than the least") << true << 0.0 << 119.0 << false;
}

void TestSegmentPlan::cutOnlySourcesThatSeekExactly()
{
    QFETCH(bool, exactSeek);
    QFETCH(double, videoStart);
    QFETCH(double, seconds);
    QFETCH(bool, cut);
    SourceLayout source;
    source.seconds = seconds;
    source.frameRate = 25;
    source.hasVideo = source.hasAudio = true;
    source.exactSeek = exactSeek;
    source.videoStart = videoStart;
    // Fixed parameters that the first row shows to be accepted, so only the source decides here.
    const QString refused = SegmentPolicy::refusal(QStringLiteral("-qscale 0 -ac 2 -f avi"), ".avi", source, 120);
    QVERIFY2(refused.isEmpty() == cut, qPrintable(refused));
}

void TestSegmentPlan::manifestReadsBackOrNotAtAll_data()
{
    SegmentManifest manifest;
    // The line break in the path must not be taken for the end of a line in the manifest's text.
    manifest.sourcePath = "/films/a\nfilm.mkv";
    manifest.sourceSize = 123456789;
    manifest.sourceModifiedNs = 1700000000123456789;
    manifest.profileId = 121;
    manifest.params = " -vcodec wmv2 -acodec wmav2 -ac 2 -qscale 0";
    manifest.extension = ".wmv";
    manifest.seconds = 5400.04;
    manifest.separateAudio = true;
    // Each start is the end of the segment before, 900.5 + 899.5 = 1800, and the last has the open
    // length 0.
    manifest.segments = {{0, 0, 900.5}, {1, 900.5, 899.5}, {2, 1800, 0}};
    // Finished pieces need not be in sequence: the sound and the last segment are done while 0 and
    // 1 are missing.
    manifest.done = {SegmentManifest::AudioPiece, 2};
    const QByteArray text = manifest.text();

    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("read");
    QTest::newRow("as written") << text << true;
    // replace() changes the array it is called on, so each case works on its own copy of the text.
    QTest::newRow("another format") << QByteArray(text).replace("segments 1", "segments 9") << false;
    // Three segments have the indexes 0 to 2, so 3 names a piece that cannot exist.
    QTest::newRow("a piece beyond the segments") << text + "done 3\n"
                                                 << false;
    // The extension is stored as hex, so the bad one is written the same way and is refused for
    // what it says, not for its form.
    QTest::newRow("a piece name that leaves the folder")
        << QByteArray(text).replace("extension " + QByteArray(".wmv").toHex(), "extension " + QByteArray("/../x").toHex())
        << false;
    // The space goes too, so the start and the length run together and the line lacks a number.
    QTest::newRow("a cut line cut short") << QByteArray(text).replace("segment 900.500000 ", "segment 900.5") << false;
}

void TestSegmentPlan::manifestReadsBackOrNotAtAll()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, read);
    const std::optional<SegmentManifest> manifest = SegmentManifest::fromText(text);
    QCOMPARE(manifest.has_value(), read);
    // The optional is empty for a refused text and must not be read further.
    if (!read)
        return;
    QCOMPARE(manifest->sourcePath, QStringLiteral("/films/a\nfilm.mkv"));
    // Too large for a double to hold exactly, so this fails if the time passes through floating
    // point.
    QCOMPARE(manifest->sourceModifiedNs, Q_INT64_C(1700000000123456789));
    QCOMPARE(manifest->params, QStringLiteral(" -vcodec wmv2 -acodec wmav2 -ac 2 -qscale 0"));
    QCOMPARE(manifest->segments.size(), 3);
    QCOMPARE(manifest->segments[1].start, 900.5);
    // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
    QCOMPARE(manifest->done, (QSet<int>{SegmentManifest::AudioPiece, 2}));
    // Writing it again must give the same bytes, which also covers the fields not compared one by
    // one, such as the profile id and the extension.
    QCOMPARE(manifest->text(), text);
}

QTEST_GUILESS_MAIN(TestSegmentPlan)
#include "tst_segmentplan.moc"
