/*
 * Checks how ffmpeg's printed encoder list becomes a set of names, and how a profile's parameters
 * are held against that set to tell which encoders it lacks. The parsing tests feed text straight
 * in; the query tests start a program, once by waiting for it and once through the event loop,
 * with the FAKE_ENCODERS variable setting what the fake lists. One rule runs through the
 * expectations: a list that could not be read counts as unknown, and an unknown list reports an
 * encoder as present and no profile as lacking one.
 */
#include "encoder/availableencoders.h"
#include "encoder/encoderlistquery.h"
#include "encoder/ffmpegprofiles.h"
#include "support/failonprocessleftrunning.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
// The head and a few lines of what ffmpeg 5.1 prints for "-hide_banner -encoders".
const QByteArray RealListing = "Encoders:\n"
                               " V..... = Video\n"
                               " A..... = Audio\n"
                               " S..... = Subtitle\n"
                               " .F.... = Frame-level multithreading\n"
                               " ------\n"
                               " V....D libx264              libx264 H.264 / AVC / MPEG-4 AVC (codec h264)\n"
                               " V....D libvpx-vp9           libvpx VP9 (codec vp9)\n"
                               " A..... aac                  AAC (Advanced Audio Coding)\n"
                               " A..... libopus              libopus Opus (codec opus)\n"
                               " A....D flac                 FLAC (Free Lossless Audio Codec)\n";

// Takes a profile ID as the data rows give it, not an index. The ID has to exist in the table,
// since the index found goes straight into the array.
const TFFMPEG_Params_2 &Profile(int id)
{
    return FFMPEG_Profiles[size_t(ProfileIndexByID(id))];
}
}

class TestAvailableEncoders : public QObject
{
    Q_OBJECT

private slots:
    void init() { FailOnProcessLeftRunning(); }
    void cleanup() { FailOnProcessLeftRunning(); }

    void readsTheListing_data();
    void readsTheListing();
    void encodersNamedBy_data();
    void encodersNamedBy();
    void missingForProfiles_data();
    void missingForProfiles();
    void everyNewerProfileNamesItsEncoders();
    void queryAsksTheEncoder_data();
    void queryAsksTheEncoder();
    void asynchronousQueryListsOnce_data();
    void asynchronousQueryListsOnce();
    void asynchronousQueryGivesUpAfterItsLimit();
};

void TestAvailableEncoders::readsTheListing_data()
{
    QTest::addColumn<QByteArray>("listing");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    // The absent names include pieces of the legend, so a reader that took the lines above the
    // dashes for encoders fails here.
    QTest::newRow("real listing") << RealListing << true << QStringList{"libx264", "libvpx-vp9", "aac", "flac"}
                                  << QStringList{"libsvtav1", "libx265", "V.....", "Video", "------"};
    QTest::newRow("carriage returns") << QByteArray(RealListing).replace("\n", "\r\n") << true
                                      << QStringList{"libopus", "flac"} << QStringList{"libsvtav1"};
    // Anything else leaves every encoder counted as present.
    QTest::newRow("empty") << QByteArray() << false << QStringList{"libsvtav1"} << QStringList{};
    // The cut falls 7 bytes after the dashes begin, 6 dashes and the line break: the header is
    // whole but no encoder follows. That counts as unknown, not as a build without encoders.
    QTest::newRow("legend only") << RealListing.left(RealListing.indexOf("------") + 7) << false
                                 << QStringList{"libsvtav1"} << QStringList{};
    QTest::newRow("an error") << QByteArray("Unrecognized option 'encoders'.\nError splitting the argument list\n")
                              << false << QStringList{"libx264"} << QStringList{};
}

void TestAvailableEncoders::readsTheListing()
{
    QFETCH(QByteArray, listing);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    const AvailableEncoders encoders = AvailableEncoders::fromListing(listing);
    QTEST(encoders.known(), "known");
    for (const QString &name : present)
        QVERIFY2(encoders.has(name), qPrintable(name));
    for (const QString &name : absent)
        QVERIFY2(!encoders.has(name), qPrintable(name));
}

void TestAvailableEncoders::encodersNamedBy_data()
{
    QTest::addColumn<QString>("params");
    QTest::addColumn<QStringList>("encoders");
    QTest::newRow("new spelling") << "-map 0:V:0 -c:v libx265 -c:a aac -f mp4" << QStringList{"libx265", "aac"};
    QTest::newRow("old spelling") << "-vcodec libx264 -acodec libmp3lame -f avi" << QStringList{"libx264", "libmp3lame"};
    QTest::newRow("copy is none") << "-vcodec copy -c:a aac" << QStringList{"aac"};
    QTest::newRow("left to the muxer") << "-qscale 0 -ac 2 -f avi" << QStringList{};
    // Nothing follows the option, so looking for its value must not run past the last word.
    QTest::newRow("option at the end") << "-f webm -c:v" << QStringList{};
}

void TestAvailableEncoders::encodersNamedBy()
{
    QFETCH(QString, params);
    QTEST(EncodersNamedBy(params), "encoders");
}

void TestAvailableEncoders::missingForProfiles_data()
{
    QTest::addColumn<int>("profileID");
    QTest::addColumn<QStringList>("missing");
    QTest::newRow("WebM has both") << 200 << QStringList{};
    // Only what RealListing lacks is expected, so an encoder of the profile that is listed must
    // not appear here.
    QTest::newRow("HEVC lacks its video encoder") << 210 << QStringList{"libx265"};
    QTest::newRow("AV1 lacks its video encoder") << 220 << QStringList{"libsvtav1"};
    QTest::newRow("WAV lacks PCM") << 250 << QStringList{"pcm_s16le"};
    QTest::newRow("old profile with its encoders") << 2 << QStringList{"libmp3lame"};
    QTest::newRow("old profile naming none") << 1 << QStringList{};
}

void TestAvailableEncoders::missingForProfiles()
{
    QFETCH(int, profileID);
    const AvailableEncoders encoders = AvailableEncoders::fromListing(RealListing);
    QTEST(encoders.missingFor(Profile(profileID)), "missing");
    // Not knowing the list hides nothing.
    QCOMPARE(AvailableEncoders().missingFor(Profile(profileID)), QStringList());
}

void TestAvailableEncoders::everyNewerProfileNamesItsEncoders()
{
    // A newer profile that left its encoder to the muxer could not be told apart.
    for (int index = LegacyProfileCount; index < FFMPEG_ProfileCount; ++index) {
        const TFFMPEG_Params_2 &profile = FFMPEG_Profiles[size_t(index)];
        const QStringList named = EncodersNamedBy(profile.paramsText());
        // Searched with a space on both sides, so that it does not match inside a longer word.
        // Such a profile names one encoder, the others one for video and one for audio.
        const bool audioOnly = profile.paramsText().contains(QLatin1String(" -vn "));
        QVERIFY2(named.size() == (audioOnly ? 1 : 2), profile.Name);
    }
}

void TestAvailableEncoders::queryAsksTheEncoder_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("names");
    QTest::addColumn<bool>("known");
    QTest::newRow("a short list") << FAKE_ENCODER_PATH << QByteArray("libx264 aac") << true;
    QTest::newRow("no listing") << FAKE_ENCODER_PATH << QByteArray() << false;
    QTest::newRow("no program") << "/nonexistent/ffmpeg" << QByteArray("libx264") << false;
}

void TestAvailableEncoders::queryAsksTheEncoder()
{
    QFETCH(QString, program);
    QFETCH(QByteArray, names);
    if (!names.isEmpty())
        qputenv("FAKE_ENCODERS", names);
    const AvailableEncoders encoders = AvailableEncoders::query(program);
    // Cleared before the checks: a failing check returns at once, and the variable would then
    // reach the next row, where "no listing" needs it unset.
    qunsetenv("FAKE_ENCODERS");
    QTEST(encoders.known(), "known");
    QVERIFY(encoders.has(QStringLiteral("libx264")));
    // The fake's short list leaves libsvtav1 out, so it counts as present just when the list is
    // unknown.
    QCOMPARE(encoders.has(QStringLiteral("libsvtav1")), !encoders.known());
}

void TestAvailableEncoders::asynchronousQueryListsOnce_data()
{
    // The same rows serve both ways of asking, so they have to agree on each outcome.
    queryAsksTheEncoder_data();
}

void TestAvailableEncoders::asynchronousQueryListsOnce()
{
    QFETCH(QString, program);
    QFETCH(QByteArray, names);
    if (!names.isEmpty())
        qputenv("FAKE_ENCODERS", names);
    EncoderListQuery query;
    AvailableEncoders received;
    int lists = 0;
    connect(&query, &EncoderListQuery::listed, this, [&](const AvailableEncoders &encoders) {
        received = encoders;
        ++lists;
    });
    query.start(program);
    // Holds for the missing program too: its failure may only be reported later, from the event
    // loop, not from within start().
    QVERIFY(query.running());
    query.start(program); // asked twice while running: still one answer
    QTRY_COMPARE(lists, 1);
    qunsetenv("FAKE_ENCODERS");
    // Gives a second, unwanted answer time to arrive before the count is checked again.
    QTest::qWait(50);
    QCOMPARE(lists, 1);
    QVERIFY(!query.running());
    QTEST(received.known(), "known");
    QCOMPARE(received.has(QStringLiteral("libsvtav1")), !received.known());
}

void TestAvailableEncoders::asynchronousQueryGivesUpAfterItsLimit()
{
    // A program that never answers: a shell that sleeps, whatever its arguments.
    EncoderListQuery query;
    int lists = 0;
    bool known = true;
    connect(&query, &EncoderListQuery::listed, this, [&](const AvailableEncoders &encoders) {
        known = encoders.known();
        ++lists;
    });
    QTemporaryDir dir;
    const QString sleeper = dir.filePath(QStringLiteral("sleeper"));
    QFile script(sleeper);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // With exec the shell becomes the sleep, so ending the started process leaves no child behind.
    script.write("#!/bin/sh\nexec sleep 30\n");
    // Closing writes out the buffered text, and Linux refuses to run a file that is still open for
    // writing.
    script.close();
    QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    query.start(sleeper, 200);
    // The limit is 200 ms and the script sleeps 30 s, so an answer within 5 s can only come from
    // the limit.
    QTRY_COMPARE_WITH_TIMEOUT(lists, 1, 5000);
    QVERIFY(!known);
}

QTEST_GUILESS_MAIN(TestAvailableEncoders)
#include "tst_availableencoders.moc"
