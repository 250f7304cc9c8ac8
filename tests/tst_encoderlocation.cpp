/*
 * Checks where the encoder is looked for, when it counts as present, and what the program asks and
 * logs about it. Before each test or data row, init() makes an empty temporary folder the program
 * folder; the tests then lay out real files in it and compare the answers. The program folder, the
 * path override and the log switch are shared by the whole process, so cleanup() resets them
 * before the next test runs.
 */
#include "encoder/encoderlocation.h"
#include "shell/buildsettings.h"
#include "shell/log.h"
#include "shell/programfolder.h"
#include "support/recordingdesktop.h"

#include <QTemporaryDir>
#include <QtTest>

class TestEncoderLocation : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void folderAndPath();
    void presence_data();
    void presence();
    void presenceIsNeverCached();
    void overriddenEncoderAndBack();
    void offerDownload_data();
    void offerDownload();
    void presenceLogLine_data();
    void presenceLogLine();

private:
    // Ends in a slash, so expected paths are built by plain appending.
    QString programFolder() const { return m_dir->path() + QLatin1Char('/'); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestEncoderLocation::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    SetProgramFolder(m_dir->path());
}

void TestEncoderLocation::cleanup()
{
    // The settings are cleared before the folder is deleted, so they do not point at a folder that
    // is gone.
    SetProgramFolder(QString());
    SetEncoderPathOverride(QString());
    LogEnabled = false;
    m_dir.reset();
}

void TestEncoderLocation::folderAndPath()
{
    QCOMPARE(EncoderFolder(), programFolder() + "files");
    QCOMPARE(EncoderPath(), programFolder() + "files/ffmpeg");
}

void TestEncoderLocation::presence_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("present");

    // A layout ending in a slash is a folder, "a -> b" is a link a to the target b, other text is
    // a plain file, and an empty one means that even "files" is missing.
    QTest::newRow("no files folder") << "" << false;
    QTest::newRow("files folder without the encoder") << "files/" << false;
    QTest::newRow("folder named like the encoder") << "files/ffmpeg/" << false;
    QTest::newRow("encoder file") << "files/ffmpeg" << true;
    QTest::newRow("link to an encoder file") << "files/ffmpeg -> real-ffmpeg" << true;
    QTest::newRow("link to nothing") << "files/ffmpeg -> gone" << false;
    QTest::newRow("encoder beside the program, not in files") << "ffmpeg" << false;
}

void TestEncoderLocation::presence()
{
    QFETCH(QString, layout);
    QFETCH(bool, present);

    QDir root(m_dir->path());
    // Made for each row so that links and files have a parent folder; the empty layout takes it
    // away again.
    QVERIFY(root.mkpath("files"));
    if (layout.isEmpty())
        QVERIFY(root.rmdir("files"));
    if (layout.endsWith(u'/')) {
        QVERIFY(root.mkpath(layout));
    } else if (layout.contains(QLatin1String(" -> "))) {
        const QStringList parts = layout.split(QStringLiteral(" -> "));
        // Only this target is created. "gone" stays missing, which leaves a dangling link that
        // must count as absent.
        if (parts.at(1) == QLatin1String("real-ffmpeg")) {
            QFile target(root.filePath(parts.at(1)));
            QVERIFY(target.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::link(root.filePath(parts.at(1)), root.filePath(parts.at(0))));
    } else if (!layout.isEmpty()) {
        QFile file(root.filePath(layout));
        // Opening for writing is enough to create the file. It stays empty and gets no execute
        // permission, yet must count as present.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(EncoderPresent(), present);
}

void TestEncoderLocation::presenceIsNeverCached()
{
    QVERIFY(!EncoderPresent());
    QVERIFY(QDir(m_dir->path()).mkpath("files"));
    QFile encoder(EncoderPath());
    QVERIFY(encoder.open(QIODevice::WriteOnly));
    encoder.close();
    QVERIFY(EncoderPresent());
    QVERIFY(encoder.remove());
    QVERIFY(!EncoderPresent());
}

void TestEncoderLocation::overriddenEncoderAndBack()
{
    const QString other = m_dir->filePath("bin/encoder");
    SetEncoderPathOverride(other);
    QCOMPARE(EncoderPath(), other);
    // The override is returned even though nothing exists there, and presence is judged at the
    // overridden path.
    QVERIFY(!EncoderPresent());
    QVERIFY(QDir().mkpath(m_dir->filePath("bin")));
    QFile file(other);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(EncoderPresent());

    // A null string removes the override. The file in bin still exists, so a false answer shows
    // that the default path is being checked again.
    SetEncoderPathOverride(QString());
    QCOMPARE(EncoderPath(), programFolder() + "files/ffmpeg");
    QVERIFY(!EncoderPresent());
}

void TestEncoderLocation::offerDownload_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("opened");

    QTest::newRow("yes opens the download page") << true << QStringList{EncoderDownloadAddress};
    QTest::newRow("no does nothing more") << false << QStringList{};
}

void TestEncoderLocation::offerDownload()
{
    QFETCH(bool, answer);
    QFETCH(QStringList, opened);

    RecordingDesktop desktop;
    desktop.answer = answer;
    OfferEncoderDownload(desktop);
    // Comparing the whole list also proves that the question is asked exactly once, whatever the
    // answer.
    QCOMPARE(desktop.questions,
             QStringList{"In order to convert the video files you need to install FFMPEG. "
                         "Do you want to download now the FFMPEG installer ?"});
    QCOMPARE(desktop.opened, opened);
    QVERIFY(desktop.messages.isEmpty());
    const QUrl address(EncoderDownloadAddress);
    QVERIFY(address.isValid());
    QCOMPARE(address.scheme(), QStringLiteral("https"));
}

void TestEncoderLocation::presenceLogLine_data()
{
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("expected");

    QTest::newRow("found: the encoder path") << true << "Inf - FFMPEG FOUND: %1files/ffmpeg";
    QTest::newRow("not found: the folder alone") << false << "Inf - FFMPEG NOT FOUND: %1files";
}

void TestEncoderLocation::presenceLogLine()
{
    QFETCH(bool, installed);
    QFETCH(QString, expected);
    // %1 becomes the program folder with its slash, so /tmp/x/ gives "/tmp/x/files/ffmpeg" when
    // found and "/tmp/x/files" when not.
    expected = expected.arg(programFolder());

    if (installed) {
        QVERIFY(QDir(m_dir->path()).mkpath("files"));
        QFile encoder(EncoderPath());
        QVERIFY(encoder.open(QIODevice::WriteOnly));
    }
    QCOMPARE(EncoderPresenceLogLine(), expected);

    LogEnabled = true;
    LogEncoderPresence();
    QFile log(programFolder() + "OrvantaConverter.log");
    QVERIFY(log.open(QIODevice::ReadOnly));
    // Only containment is checked, so the log may put other text around the line.
    QVERIFY2(log.readAll().contains(expected.toLocal8Bit()), qPrintable(expected));
}

QTEST_GUILESS_MAIN(TestEncoderLocation)
#include "tst_encoderlocation.moc"
