/*
 * Checks how file paths and an activation request travel over a local socket from
 * FileHandoff::send() to a listening FileHandoff. Both ends run in this one thread, so the tests
 * must keep the event loop turning, through QTRY_COMPARE, qWait() or processEvents(), before they
 * look at the signal spies. Some tests write raw bytes to the socket instead, to see what the
 * listener makes of messages that send() would not produce. Each run gets a fresh temporary folder
 * that holds both the socket and the media files.
 */
#include "shell/filehandoff.h"
#include "support/dummymedia.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Files handed from a second copy of the converter to the one that runs.
class TestFileHandoff : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after each test, and for each data row separately,
    // so no row sees the files or the socket of another.
    void init();
    void cleanup();

    void onlyExistingAbsolutePathsAreTaken_data();
    void onlyExistingAbsolutePathsAreTaken();
    void pathsArriveInTheirOrder();
    void brokenMessagesAreDropped_data();
    void brokenMessagesAreDropped();
    void socketIsTheUsersOnly();
    void sendWithoutARunningCopyGivesUp();
    void everyLaterCopyAsksForActivation_data();
    void everyLaterCopyAsksForActivation();
    void socketLeftByADeadCopyIsReplaced();

private:
    // Lies inside the temporary folder, so a converter running on the same machine is not
    // disturbed, and the path is valid only between init() and cleanup().
    QString socketPath() const { return m_dir->filePath(QStringLiteral("Orvanta_Converter.socket")); }
    QString makeFile(const QString &name) const;

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestFileHandoff::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestFileHandoff::cleanup()
{
    // One test makes the temporary folder the working folder. It has to be left before reset()
    // deletes it, or later tests would run in a folder that no longer exists.
    QDir::setCurrent(QDir::tempPath());
    m_dir.reset();
}

QString TestFileHandoff::makeFile(const QString &name) const
{
    const QString path = m_dir->filePath(name);
    WriteDummyMedia(path, "x");
    return path;
}

void TestFileHandoff::onlyExistingAbsolutePathsAreTaken_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("taken");

    QTest::newRow("file") << "clip.mp4" << true;
    QTest::newRow("name with a newline and quotes") << "a\n\"b\".mp4" << true;
    QTest::newRow("folder") << "clips" << true;
    QTest::newRow("missing file") << "missing.mp4" << false;
    QTest::newRow("relative path") << "relative" << false;
    QTest::newRow("empty") << "" << false;
}

void TestFileHandoff::onlyExistingAbsolutePathsAreTaken()
{
    QFETCH(QString, name);
    QFETCH(bool, taken);

    // Everything is created for each row, so a refused path is refused for its own form or absence
    // and not because the setup differs.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("clips")));
    makeFile(QStringLiteral("clip.mp4"));
    makeFile(QStringLiteral("a\n\"b\".mp4"));
    QString path = name;
    // The empty name must stay empty: joined to the folder it would become an absolute path that
    // exists.
    if (name != QLatin1String("relative") && !name.isEmpty())
        path = m_dir->filePath(name);
    if (name == QLatin1String("relative")) {
        // Exists, but only as seen from another working folder.
        QVERIFY(QDir::setCurrent(m_dir->path()));
        path = QStringLiteral("clip.mp4");
    }
    QCOMPARE(FileHandoff::acceptedPaths({path}), taken ? QStringList{path} : QStringList{});
}

void TestFileHandoff::pathsArriveInTheirOrder()
{
    FileHandoff handoff(socketPath());
    QVERIFY(handoff.listen());
    QSignalSpy received(&handoff, &FileHandoff::pathsReceived);
    // The third path is never created and must be dropped without disturbing the order of the
    // rest. The second has a non-ASCII letter and a space, which must arrive unchanged.
    const QStringList paths{makeFile(QStringLiteral("b.mp4")), makeFile(QStringLiteral("é a.mkv")),
                            m_dir->filePath(QStringLiteral("gone.avi")), makeFile(QStringLiteral("c.mp3"))};
    QVERIFY(FileHandoff::send(socketPath(), paths));
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received.first().first().toStringList(), (QStringList{paths.at(0), paths.at(1), paths.at(3)}));
}

void TestFileHandoff::brokenMessagesAreDropped_data()
{
    QTest::addColumn<QByteArray>("message");

    // Lacks the closing zero byte that ends each path, so it may be a longer path cut off, even if
    // the part received happens to exist.
    QTest::newRow("cut short") << QByteArray("/tmp");
    // The length is given because the data holds zero bytes, at which a plain C string would end.
    QTest::newRow("no paths at all") << QByteArray("\0\0\0", 3);
    QTest::newRow("bytes that are no text") << QByteArray("\xff\xfe\x00", 3);
    // Each entry on its own would be taken: "/" exists and is absolute.
    QTest::newRow("larger than any list of paths") << QByteArray("/\0", 2).repeated(FileHandoff::MaxMessageBytes / 2 + 10);
}

void TestFileHandoff::brokenMessagesAreDropped()
{
    QFETCH(QByteArray, message);

    FileHandoff handoff(socketPath());
    QVERIFY(handoff.listen());
    QSignalSpy received(&handoff, &FileHandoff::pathsReceived);
    {
        QLocalSocket raw;
        raw.connectToServer(socketPath());
        QVERIFY(raw.waitForConnected(3000));
        raw.write(message);
        // The receiving end runs in this thread too, so it reads between the
        // writes; it may drop a too large message before it is all written.
        const QDeadlineTimer deadline(20000);
        // Ends when all is written, when the listener has dropped the connection, or at the
        // deadline, so a stuck transfer cannot hang the test.
        while (raw.bytesToWrite() > 0 && raw.state() == QLocalSocket::ConnectedState && !deadline.hasExpired()) {
            raw.waitForBytesWritten(10);
            QCoreApplication::processEvents();
        }
        raw.disconnectFromServer();
    }
    // No signal marks a dropped message, so the listener is simply given time in the event loop
    // before the count is taken.
    QTest::qWait(200);
    QCOMPARE(received.size(), 0);

    // The next good message still gets through.
    const QString file = makeFile(QStringLiteral("a.mp4"));
    QVERIFY(FileHandoff::send(socketPath(), {file}));
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received.first().first().toStringList(), QStringList{file});
}

void TestFileHandoff::socketIsTheUsersOnly()
{
    FileHandoff handoff(socketPath());
    QVERIFY(handoff.listen());
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                            | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                            | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Masks out the owner's bits, so only rights of the group or of others can make this fail.
    QCOMPARE(QFileInfo(socketPath()).permissions() & others, QFileDevice::Permissions());
}

void TestFileHandoff::sendWithoutARunningCopyGivesUp()
{
    QElapsedTimer clock;
    clock.start();
    // Nobody listens here, so send() must report failure. It is given 300 ms; the bound below is
    // much wider so that a slow machine does not fail the test.
    QVERIFY(!FileHandoff::send(socketPath(), {makeFile(QStringLiteral("a.mp4"))}, 300));
    QVERIFY(clock.elapsed() < 5000);
}

void TestFileHandoff::socketLeftByADeadCopyIsReplaced()
{
    // A copy that died leaves its socket file behind.
    QFile stale(socketPath());
    // Opening for writing creates an empty ordinary file at the socket's path, which is enough to
    // occupy the name that listen() needs.
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    FileHandoff handoff(socketPath());
    QVERIFY(handoff.listen());
    QSignalSpy received(&handoff, &FileHandoff::pathsReceived);
    // A successful listen() alone would not show that the new socket can be reached, so a file is
    // sent through it as well.
    QVERIFY(FileHandoff::send(socketPath(), {makeFile(QStringLiteral("a.mp4"))}));
    QTRY_COMPARE(received.size(), 1);
}

void TestFileHandoff::everyLaterCopyAsksForActivation_data()
{
    QTest::addColumn<QStringList>("names"); // files made and handed over
    QTest::addColumn<QString>("token");

    QTest::newRow("files and a Wayland token") << QStringList{"a.mp4"} << "wl-token-5f3a";
    QTest::newRow("no files, an X11 startup id") << QStringList{} << "xdotool-123_TIME4567";
    QTest::newRow("started from a terminal: no token") << QStringList{"b.mkv", "c.avi"} << QString();
}

void TestFileHandoff::everyLaterCopyAsksForActivation()
{
    QFETCH(QStringList, names);
    QFETCH(QString, token);
    FileHandoff handoff(socketPath());
    QVERIFY(handoff.listen());
    QSignalSpy received(&handoff, &FileHandoff::pathsReceived);
    QSignalSpy activation(&handoff, &FileHandoff::activationRequested);
    QStringList paths;
    for (const QString &name : names)
        paths << makeFile(name);
    QVERIFY(FileHandoff::send(socketPath(), paths, 3000, token));
    // Exactly one request is expected in each row, also in the one without files and in the one
    // without a token.
    QTRY_COMPARE(activation.size(), 1);
    QCOMPARE(activation.first().first().toString(), token);
    // The token is never taken for a file, and the files are all there.
    QCOMPARE(received.size(), paths.isEmpty() ? 0 : 1);
    if (!paths.isEmpty())
        QCOMPARE(received.first().first().toStringList(), paths);

    // A message without the marker (an older copy's, or a stray writer's) adds its
    // files but asks for nothing.
    QLocalSocket raw;
    raw.connectToServer(socketPath());
    QVERIFY(raw.waitForConnected(3000));
    // The zero byte closes the path; without it the message would count as cut short and be
    // dropped.
    raw.write(makeFile(QStringLiteral("d.mp4")).toUtf8() + '\0');
    QVERIFY(raw.waitForBytesWritten(3000));
    raw.disconnectFromServer();
    QTRY_COMPARE(received.size(), paths.isEmpty() ? 1 : 2);
    // Leaves time for an unwanted second activation to show up before the count is compared.
    QTest::qWait(50);
    QCOMPARE(activation.size(), 1);
}

QTEST_GUILESS_MAIN(TestFileHandoff)
#include "tst_filehandoff.moc"
