/*
 * Checks how a file becomes an entry with details and a thumbnail, first piece by piece and then
 * with the installed encoder. The early tests compare argument lists, log text, paths and the
 * acceptance rules of AddVideo without starting an encoder. realProbe then joins the pieces by
 * hand: AddVideo hands over the entry, the encoder runs with the arguments built from it, its
 * report goes line by line through the parser, and VideoInfoTerminate writes the result to the
 * row. thumbnailKeepsShape measures the picture file itself. The two tests that run the encoder
 * are skipped where it is not installed.
 */
#include "engine/entryrows.h"
#include "engine/videolist.h"
#include "intake/addvideo.h"
#include "intake/probecommand.h"
#include "intake/probeoutcome.h"
#include "intake/probeparser.h"
#include "shell/log.h"
#include "shell/programfolder.h"
#include "support/failonprocessleftrunning.h"
#include "support/recordingdesktop.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

class TestMediaProbe : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void arguments_data();
    void arguments();
    void displayLine();
    void thumbnailPath();
    void addVideo_data();
    void addVideo();
    void emptyFileIsRejected();
    void namedPipeIsRejected();
    void logLine();
    void realProbe_data();
    void realProbe();
    void thumbnailKeepsShape_data();
    void thumbnailKeepsShape();

private:
    bool writeFile(const QString &path, const QByteArray &content);
    // Owned here: init creates it and cleanup deletes it, once for each data row, so no row sees
    // the files of another.
    QTemporaryDir *m_dir = nullptr;
};

static const QString Encoder = QStringLiteral("/usr/bin/ffmpeg");

void TestMediaProbe::init()
{
    FailOnProcessLeftRunning();
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    // Snapshots and the log go to the program folder, so it has to point at the temporary folder
    // before a test builds such a path.
    SetProgramFolder(m_dir->path());
}

void TestMediaProbe::cleanup()
{
    FailOnProcessLeftRunning();
    // This switch and the program folder are global. They are put back here and not in the tests,
    // because cleanup also runs after a failed check. The folder is unset before its directory is
    // deleted.
    LogEnabled = false;
    SetProgramFolder(QString());
    delete m_dir;
    m_dir = nullptr;
}

// A short write counts as failure. Empty content writes 0 bytes and counts as success, which
// emptyFileIsRejected relies on.
bool TestMediaProbe::writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The limit is 10 * 1024 * 1024 = 10,485,760 bytes, and only a larger file is read from 12 s in.
// An unknown size is passed as 0 and so gives the start.
void TestMediaProbe::arguments_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("seek");
    QTest::addColumn<QString>("input"); // the argument after "-i"

    QTest::newRow("small file: start") << "/v/a.mp4" << qint64(1000) << "00:00:00"
                                       << "/v/a.mp4";
    QTest::newRow("size unknown: start") << "/v/a.mp4" << qint64(0) << "00:00:00"
                                         << "/v/a.mp4";
    QTest::newRow("exactly 10 MiB: start") << "/v/a.mp4" << qint64(10'485'760) << "00:00:00"
                                           << "/v/a.mp4";
    QTest::newRow("one byte over 10 MiB: 12 s in") << "/v/a.mp4" << qint64(10'485'761) << "00:00:12"
                                                   << "/v/a.mp4";
    // Guards the unit: 10,000,001 is over ten million but below 10,485,760, so a limit counted in
    // decimal megabytes would fail here.
    QTest::newRow("10,000,001 bytes is not over 10 MiB") << "/v/a.mp4" << qint64(10'000'001) << "00:00:00"
                                                         << "/v/a.mp4";
    // The expected argument equals the source character for character: the arguments form a list
    // for the process, with no shell in between that would need quoting.
    QTest::newRow("spaces, quotes, shell signs, non-ASCII stay one argument")
        << QStringLiteral(u"/v/my \"best\" $(rm -rf ~); \u00e9t\u00e9 \u65e5.mkv") << qint64(5) << "00:00:00"
        << QStringLiteral(u"/v/my \"best\" $(rm -rf ~); \u00e9t\u00e9 \u65e5.mkv");
    // An absolute path begins with a slash, so it cannot be taken for an option or a protocol and
    // gets no prefix.
    QTest::newRow("leading dash in a folder name") << "/-y/-i.mp4" << qint64(5) << "00:00:00"
                                                   << "/-y/-i.mp4";
    QTest::newRow("relative name that reads as an option is pinned to a file")
        << "-clip.mp4" << qint64(5) << "00:00:00"
        << "file:-clip.mp4";
    // The encoder has a concat protocol, which would join a.mp4 and b.mp4 instead of opening one
    // file of that name. The prefix makes the rest a plain file name.
    QTest::newRow("relative name that reads as a protocol is pinned to a file")
        << "concat:a.mp4|b.mp4" << qint64(5) << "00:00:00"
        << "file:concat:a.mp4|b.mp4";
}

void TestMediaProbe::arguments()
{
    QFETCH(QString, source);
    QFETCH(qint64, size);
    QFETCH(QString, seek);
    QFETCH(QString, input);
    const QString snap = QStringLiteral("/prog/snap4.jpg");
    // With -ss before -i the encoder seeks in the input instead of decoding up to that point.
    // Positions matter to the tests: index 2 is the seek time, which addVideo reads, and index 10
    // is the filter replaced below.
    const QStringList expected{"-y", "-ss", seek, "-i", input, "-an", "-vframes", "1", "-y",
                               "-vf", ThumbnailFilter(1.0), "-vcodec", "mjpeg", "-f", "mjpeg", snap};
    // Without a fourth argument the result has to equal the one for scale 1.0.
    QCOMPARE(ProbeArguments(source, size, snap), expected);
    // Only the picture's size follows the screen.
    QStringList sharper = expected;
    sharper[10] = ThumbnailFilter(2.0);
    QCOMPARE(ProbeArguments(source, size, snap, 2.0), sharper);
}

void TestMediaProbe::displayLine()
{
    // 20,000,000 bytes is over the limit, hence 00:00:12 in the expected line.
    const QStringList args = ProbeArguments(QStringLiteral("/v/my clip.mp4"), 20'000'000,
                                            QStringLiteral("/prog/snap12.jpg"));
    // Program and file names are quoted whether or not they hold a space; options and the filter
    // are not. The filter first makes the pixels square, then fits the frame into 143x90 and pads
    // it to that size.
    QCOMPARE(ProbeDisplayLine(QStringLiteral("/prog/files/ffmpeg"), args),
             QStringLiteral("\"/prog/files/ffmpeg\" -y -ss 00:00:12 -i \"/v/my clip.mp4\" -an -vframes 1 -y "
                            "-vf scale=iw*sar:ih,scale=143:90:force_original_aspect_ratio=decrease,format=yuvj444p,"
                            "pad=143:90:-1:-1,setsar=1 -vcodec mjpeg -f mjpeg \"/prog/snap12.jpg\""));
    // A line break in a file name must not break the log line.
    const QString broken = ProbeDisplayLine(Encoder, ProbeArguments(QStringLiteral("/v/a\nb.mp4"), 1,
                                                                    QStringLiteral("/p/snap1.jpg")));
    QVERIFY(!broken.contains(QLatin1Char('\n')));
    QVERIFY(broken.contains(QLatin1String("\"/v/a?b.mp4\"")));
}

void TestMediaProbe::thumbnailPath()
{
    QCOMPARE(ThumbnailPath(QStringLiteral("12")), ProgramFolder() + QStringLiteral("snap12.jpg"));
    // Names are joined directly onto the folder, so it must end in a slash, although init sets it
    // without one.
    QVERIFY(ProgramFolder().endsWith(QLatin1Char('/')));
}

void TestMediaProbe::addVideo_data()
{
    QTest::addColumn<qint64>("size"); // -1: no such file
    QTest::addColumn<qint64>("entrySize");
    QTest::addColumn<QString>("seek");
    QTest::newRow("one byte") << qint64(1) << qint64(1) << "00:00:00";
    QTest::newRow("exactly 10 MiB") << qint64(10'485'760) << qint64(10'485'760) << "00:00:00";
    QTest::newRow("sparse, one byte over 10 MiB") << qint64(10'485'761) << qint64(10'485'761) << "00:00:12";
    // Catches a size cut to 32 bits: 4,294,967,296 + 7 would become 7, and the seek time would
    // fall back to the start.
    QTest::newRow("over 4 GiB") << qint64(4'294'967'296 + 7) << qint64(4'294'967'296 + 7) << "00:00:12";
    // No file is made for this row. A size that cannot be read is let in as 0, unlike a file known
    // to be empty, which emptyFileIsRejected covers.
    QTest::newRow("size cannot be read: added as 0") << qint64(-1) << qint64(0) << "00:00:00";
}

void TestMediaProbe::addVideo()
{
    QFETCH(qint64, size);
    const QString path = m_dir->filePath(QStringLiteral("clip file.MP4"));
    if (size >= 0) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Sets the length without writing data, so on a file system with sparse files even the row
        // over 4 GiB takes next to no space.
        QVERIFY(file.resize(size));
    }
    EntryRows rows;
    const VideoList &list = rows.videos();
    RecordingDesktop desktop;
    QStringList launched;
    // Takes the place of starting a probe and keeps only the seek time. As nothing runs, the entry
    // has to stay at Probing.
    const Tconv_video *entry = AddVideo(path, rows, desktop, [&](const Tconv_video &e) {
        launched << ProbeArguments(e.SourcePath, e.FileSize, ThumbnailPath(e.VideoID)).at(2);
    });
    QVERIFY(entry);
    QVERIFY(desktop.messages.isEmpty());
    QTEST(entry->FileSize, "entrySize");
    // The extension keeps the case of the file name and loses the dot.
    QCOMPARE(entry->SourceExt, QStringLiteral("MP4"));
    QCOMPARE(list.NextVideoID(), 2);
    QCOMPARE(rows.count(), 1);
    QCOMPARE(rows.state(entry->VideoID), RowState::Probing);
    QFETCH(QString, seek);
    // Comparing the whole list also shows that the launch was asked for exactly once.
    QCOMPARE(launched, QStringList{seek});
}

void TestMediaProbe::emptyFileIsRejected()
{
    const QString empty = m_dir->filePath(QStringLiteral("empty.avi"));
    QVERIFY(writeFile(empty, {}));
    const QString good = m_dir->filePath(QStringLiteral("good.avi"));
    QVERIFY(writeFile(good, "data"));
    EntryRows rows;
    const VideoList &list = rows.videos();
    RecordingDesktop desktop;
    int launches = 0;
    const LaunchProbe launch = [&](const Tconv_video &) { ++launches; };

    // The refusal has to come before anything changes: the checks below want no row, no entry, no
    // VideoID used up and no launch.
    QVERIFY(!AddVideo(empty, rows, desktop, launch));
    QCOMPARE(desktop.messages,
             QStringList{"The following file is not a valid video or audio file:\r\"" + empty + "\""});
    QCOMPARE(rows.count(), 0);
    QCOMPARE(list.size(), 0);
    QCOMPARE(list.NextVideoID(), 1);
    QCOMPARE(launches, 0);

    // The next accepted file gets the VideoID the rejected one would have had.
    const Tconv_video *entry = AddVideo(good, rows, desktop, launch);
    QVERIFY(entry);
    QCOMPARE(entry->VideoID, QStringLiteral("1"));
    QCOMPARE(launches, 1);
}

void TestMediaProbe::namedPipeIsRejected()
{
    // Reading a named pipe's size would wait for a writer forever.
    const QString pipe = m_dir->filePath(QStringLiteral("pipe.mp4"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EntryRows rows;
    const VideoList &list = rows.videos();
    RecordingDesktop desktop;
    QVERIFY(!AddVideo(pipe, rows, desktop, {}));
    QCOMPARE(desktop.messages.size(), 1);
    QCOMPARE(list.NextVideoID(), 1);
}

void TestMediaProbe::logLine()
{
    // Has to be on before AddVideo, as the line is expected in the log as soon as that call
    // returns.
    LogEnabled = true;
    const QString path = m_dir->filePath(QStringLiteral("a.avi"));
    QVERIFY(writeFile(path, "data"));
    EntryRows rows;
    RecordingDesktop desktop;
    QVERIFY(AddVideo(path, rows, desktop, {}));
    QFile log(ProgramFolder() + QStringLiteral("OrvantaConverter.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromLocal8Bit(log.readAll()).contains(QStringLiteral("Video 1 - File: ") + path));
}

void TestMediaProbe::realProbe_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("makeArgs"); // empty: a text file is written instead
    QTest::addColumn<QString>("detailsPattern");
    QTest::addColumn<int>("thumbnail");
    QTest::addColumn<QSize>("pictureSize");

    // The size is matched by its form only, since the number of bytes depends on the encoder.
    const QString size = QStringLiteral("   Filesize: \\d+\\.\\d\\d MB$");
    // At scale 1 the encoder writes a picture of 143x90; the entry is expected to hold it reduced
    // to 81x51.
    QTest::newRow("H.264 video")
        << QStringLiteral(u"clip \"\u00e9\" $x.mp4")
        << QStringList{"-f", "lavfi", "-i", "testsrc=duration=1:size=320x240:rate=25", "-c:v", "libx264",
                       "-pix_fmt", "yuv420p"}
        << "^Format: MP4 H264 - 320x240   Duration: 00:00:01" + size << int(ThumbnailOutcome::Decoded)
        << QSize(81, 51);
    // The arguments drop the sound with -an, so nothing is left to write and no snapshot appears.
    // The details still come from the encoder's report.
    QTest::newRow("audio only")
        << "tone.wav" << QStringList{"-f", "lavfi", "-i", "sine=duration=1"}
        << "^Format: WAV   Duration: 00:00:01" + size << int(ThumbnailOutcome::NoFile) << QSize();
    // The 19 bytes of text round to 0.00 MB, and the duration stays empty.
    QTest::newRow("not media") << "notes.txt" << QStringList{}
                               << "^Format: TXT   Duration:    Filesize: 0\\.00 MB$"
                               << int(ThumbnailOutcome::NoFile) << QSize();
}

void TestMediaProbe::realProbe()
{
    if (!QFile::exists(Encoder))
        QSKIP("the encoder is not installed");
    QFETCH(QString, fileName);
    QFETCH(QStringList, makeArgs);
    const QString source = m_dir->filePath(fileName);
    if (makeArgs.isEmpty()) {
        QVERIFY(writeFile(source, "not a video at all\n"));
    } else {
        QProcess make;
        make.start(Encoder, QStringList{"-v", "error", "-y"} + makeArgs + QStringList{source});
        QVERIFY(make.waitForFinished(30000));
        QCOMPARE(make.exitCode(), 0);
    }

    EntryRows rows;
    RecordingDesktop desktop;
    ProbeDetails probe;
    QStringList arguments;
    // Instead of launching, copies from the entry what the parser needs and builds the arguments,
    // so that the test can run the encoder itself.
    QVERIFY(AddVideo(source, rows, desktop, [&](const Tconv_video &entry) {
        probe.VideoID = entry.VideoID;
        probe.FileSize = entry.FileSize;
        probe.SourceExt = entry.SourceExt;
        arguments = ProbeArguments(entry.SourcePath, entry.FileSize, ThumbnailPath(entry.VideoID));
    }));

    QProcess encoder;
    // The encoder reports on its error channel, while readAll reads standard output; merging
    // brings the report there.
    encoder.setProcessChannelMode(QProcess::MergedChannels);
    encoder.setWorkingDirectory(ProgramFolder());
    encoder.start(Encoder, arguments);
    // The exit code is left unchecked on purpose: the encoder fails on a source without a picture,
    // and its report is wanted all the same.
    QVERIFY(encoder.waitForFinished(30000));
    const QString output = QString::fromLocal8Bit(encoder.readAll());
    // A carriage return ends a line too, as the encoder uses it to redraw its progress. Skipping
    // empty parts drops the gap between a return and a newline.
    for (const QString &line : output.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts))
        VideoInfoRead(probe, line, true);
    VideoInfoFinish(probe);

    const QString snap = ThumbnailPath(probe.VideoID);
    const ProbeOutcome outcome = VideoInfoTerminate(rows, probe, snap, QImage(),
                                                    {}, QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(outcome.rowFound);
    QFETCH(QString, detailsPattern);
    const Tconv_video &entry = *rows.entry(probe.VideoID);
    const QString details = entry.Details.value_or(QString());
    QVERIFY2(QRegularExpression(detailsPattern).match(details).hasMatch(), qPrintable(details));
    // This holds for the text file as well: a probe that finds nothing must not leave the entry
    // stuck at Probing.
    QCOMPARE(entry.State, RowState::Ready);
    QTEST(int(outcome.thumbnail.outcome), "thumbnail");
    QFETCH(QSize, pictureSize);
    // QSize() is invalid at -1 by -1, while an empty picture measures 0x0, so the marker is
    // translated before comparing.
    QCOMPARE(entry.Thumbnail.size(), pictureSize.isValid() ? pictureSize : QSize(0, 0));
    QVERIFY(!QFile::exists(snap));
}

void TestMediaProbe::thumbnailKeepsShape_data()
{
    QTest::addColumn<QString>("frame"); // the clip's stored size
    QTest::addColumn<QString>("sar");   // its pixels' shape
    QTest::addColumn<double>("aspect"); // the shape it is shown in
    QTest::addColumn<double>("scale");  // the screen's pixel ratio
    QTest::addColumn<QSize>("picture"); // the file the encoder writes

    QTest::newRow("16:9") << "320x180"
                          << "1" << 16.0 / 9 << 1.0 << QSize(143, 90);
    QTest::newRow("4:3") << "320x240"
                         << "1" << 4.0 / 3 << 1.0 << QSize(143, 90);
    QTest::newRow("portrait phone") << "180x320"
                                    << "1" << 9.0 / 16 << 1.0 << QSize(143, 90);
    // 352 stored pixels, each 16/11 as wide as high, show as 512, and 512 / 288 is 16:9. Starting
    // with 352.0 keeps the divisions from dropping fractions.
    QTest::newRow("anamorphic wide PAL") << "352x288"
                                         << "16/11" << 352.0 * 16 / 11 / 288 << 1.0 << QSize(143, 90);
    QTest::newRow("16:9 at scale 2") << "320x180"
                                     << "1" << 16.0 / 9 << 2.0 << QSize(286, 180);
    // 143 * 1.5 = 214.5 is expected to round up to 215.
    QTest::newRow("portrait at scale 1.5") << "180x320"
                                           << "1" << 9.0 / 16 << 1.5 << QSize(215, 135);
    QTest::newRow("scale below 1 keeps the plain size") << "320x240"
                                                        << "1" << 4.0 / 3 << 0.5 << QSize(143, 90);
}

void TestMediaProbe::thumbnailKeepsShape()
{
    if (!QFile::exists(Encoder))
        QSKIP("the encoder is not installed");
    QFETCH(QString, frame);
    QFETCH(QString, sar);
    QFETCH(double, aspect);
    QFETCH(double, scale);
    QFETCH(QSize, picture);

    // A white frame on the encoder's black bars: the white part is the frame as pictured.
    const QString source = m_dir->filePath(QStringLiteral("clip.mp4"));
    QProcess make;
    make.start(Encoder, {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=white:duration=1:rate=5:size=" + frame,
                         "-vf", "setsar=" + sar, "-pix_fmt", "yuv420p", source});
    QVERIFY(make.waitForFinished(30000));
    QCOMPARE(make.exitCode(), 0);

    const QString snap = m_dir->filePath(QStringLiteral("snap1.jpg"));
    QProcess encoder;
    encoder.setProcessChannelMode(QProcess::MergedChannels);
    // The clip is far below 10 MiB, so its frame is taken at the start; 12 s in there would be
    // none, as it lasts one second.
    encoder.start(Encoder, ProbeArguments(source, QFileInfo(source).size(), snap, scale));
    QVERIFY(encoder.waitForFinished(30000));
    const QImage image(snap, "JPEG");
    QVERIFY2(!image.isNull(), encoder.readAll().constData());
    QCOMPARE(image.size(), picture);

    // Starts null and grows into the bounding box of the bright pixels; uniting a null rectangle
    // with another gives the other.
    QRect white;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // About halfway between black and white: JPEG blurs the edge of the frame, so asking
            // for pure white would cut it short.
            if (qGray(image.pixel(x, y)) > 128)
                white |= QRect(x, y, 1, 1);
        }
    }
    // Filling the picture one way and centred the other.
    QVERIFY(white.width() == image.width() || white.height() == image.height());
    // One pixel of slack, because an odd number of spare columns or rows cannot be split evenly
    // and center() gives whole pixels.
    QVERIFY2(qAbs(white.center().x() - image.rect().center().x()) <= 1, qPrintable(QString::number(white.x())));
    QVERIFY2(qAbs(white.center().y() - image.rect().center().y()) <= 1, qPrintable(QString::number(white.y())));
    // A picture without white has failed above, so the height is not 0. At 143 wide, 16:9 needs
    // 80.4 rows; 80 rows give 1.7875, about 0.5 % off. A 4:3 frame stretched to 143x90 would give
    // 1.59 instead of 1.33, some 19 % off, and fail.
    const double pictured = double(white.width()) / white.height();
    QVERIFY2(qAbs(pictured / aspect - 1.0) < 0.03,
             qPrintable(QStringLiteral("pictured %1 for %2").arg(pictured).arg(aspect)));
}

QTEST_MAIN(TestMediaProbe)
#include "tst_mediaprobe.moc"
