/*
 * Checks how BatchIntake walks real folder trees built in temporary folders: the order of the
 * files it hands on, what it leaves out, and how a stop or a newly chosen folder changes a running
 * walk. A test sets the callback with setAddFile, which records the paths, starts the walk, and
 * lets walkEnds run the event loop, since the walk makes its progress there. User clicks are zero
 * timers started from inside the callback, so they are handled in the pause that follows a file.
 * The mask lists and dialog filters are compared without a walk.
 */
#include "intake/batchintake.h"
#include "intake/intakefilters.h"
#include "shell/systemfilename.h"
#include "support/dummymedia.h"
#include "support/rawfilenames.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

class TestFolderScan : public QObject
{
    Q_OBJECT

private slots:
    void walkOrder_data();
    void walkOrder();
    void stopBetweenTwoFiles();
    void newIntakeAfterStop();
    void linkLoopIsWalkedOnce();
    void vanishedFolderAddsNothing();
    void unreadableFolderIsTold();
    void deepTreeGivesBackTheEventLoop();
    void namedPipeIsNotAdded();
    void folderChosenDuringAWalk_data();
    void folderChosenDuringAWalk();
    void namesThatAreNoUtf8AreWalked();
    void descendFlag();
    void maskLists();
    void dialogFilters();
    void walkWaitsOnTheEventLoop();

private:
    // Makes the files (and their folders) under root; each path relative, '/'-separated.
    static bool makeFiles(const QString &root, const QStringList &files);
    // Runs a video intake of root with no pause and returns the added paths, relative to root.
    static QStringList addedBy(const QString &root, const QStringList &masks);
    // Lets the event loop run until the intake has walked everything given to it.
    static bool walkEnds(BatchIntake &intake);
};

bool TestFolderScan::makeFiles(const QString &root, const QStringList &files)
{
    for (const QString &relative : files) {
        if (!WriteDummyMedia(root + QLatin1Char('/') + relative, "data"))
            return false;
    }
    return true;
}

QStringList TestFolderScan::addedBy(const QString &root, const QStringList &masks)
{
    // Declared before the intake, so it is destroyed after it and the reference held by the
    // callback stays valid for the intake's whole life.
    QStringList added;
    BatchIntake intake;
    intake.setPauseMs(0);
    intake.setAddFile([&](const QString &path) { added << QDir(root).relativeFilePath(path); });
    intake.prepare();
    intake.addFolder(root, masks);
    walkEnds(intake);
    return added;
}

bool TestFolderScan::walkEnds(BatchIntake &intake)
{
    // The condition is tested before any waiting, so with no walk running this returns true at
    // once. After ten seconds it gives up and returns false.
    return QTest::qWaitFor([&intake] { return !intake.walking(); }, 10000);
}

void TestFolderScan::walkOrder_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("masks");
    QTest::addColumn<QStringList>("expected");

    // The tree is gone through once per mask. *.avi comes before *.mp4, so sub/c.avi is added
    // ahead of b.mp4 although b.mp4 lies in the root.
    QTest::newRow("one mask at a time, a folder's own files before its subfolders")
        << QStringList{"a.avi", "b.mp4", "sub/c.avi"} << VideoMasks()
        << QStringList{"a.avi", "sub/c.avi", "b.mp4"};
    // One mask matches here, so the order shows the descent alone: x is finished down to x/y
    // before z is entered.
    QTest::newRow("depth first")
        << QStringList{"x/y/deep.mkv", "x/top.mkv", "z/other.mkv", "root.mkv"} << VideoMasks()
        << QStringList{"root.mkv", "x/top.mkv", "x/y/deep.mkv", "z/other.mkv"};
    QTest::newRow("hidden folder skipped, hidden file added")
        << QStringList{".hidden/inside.avi", ".secret.avi", "shown.avi"} << VideoMasks()
        << QStringList{".secret.avi", "shown.avi"};
    QTest::newRow("masks ignore letter case")
        << QStringList{"CLIP.MP4", "Movie.MoV", "song.Mp3"} << VideoMasks()
        << QStringList{"CLIP.MP4", "Movie.MoV"};
    // a.mp4.part, c.tsx and f.aiffx merely contain a known extension. The other three come in mask
    // order: *.mpeg, then *.ts, then *.m4v.
    QTest::newRow("extension must match in full")
        << QStringList{"a.mp4.part", "b.ts", "c.tsx", "d.mpeg", "e.m4v", "f.aiffx"} << VideoMasks() + AudioMasks()
        << QStringList{"d.mpeg", "b.ts", "e.m4v"};
    QTest::newRow("today's kinds after the old masks")
        << QStringList{"a.ogv", "b.avi", "c.3gp", "d.m4v", "e.asf", "f.mkv"} << VideoMasks()
        << QStringList{"b.avi", "f.mkv", "d.m4v", "a.ogv", "c.3gp", "e.asf"};
    // The file names already run in mask order except l.mp3, which moves to the front because
    // *.mp3 heads the audio list.
    QTest::newRow("today's audio kinds after the old masks")
        << QStringList{"a.flac", "b.opus", "c.oga", "d.mka", "e.aif", "f.aiff", "g.amr", "h.caf", "i.au", "j.ape",
                       "k.wv", "l.mp3"}
        << AudioMasks()
        << QStringList{"l.mp3", "a.flac", "b.opus", "c.oga", "d.mka", "e.aif", "f.aiff", "g.amr", "h.caf", "i.au",
                       "j.ape", "k.wv"};
    QTest::newRow("audio masks in their order")
        << QStringList{"a.m4a", "b.mp3", "c.wav", "d.fla"} << AudioMasks()
        << QStringList{"b.mp3", "c.wav", "d.fla", "a.m4a"};
    QTest::newRow("no matching file") << QStringList{"notes.txt"} << VideoMasks() << QStringList{};
}

void TestFolderScan::walkOrder()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, masks);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(makeFiles(dir.path(), files));
    QTEST(addedBy(dir.path(), masks), "expected");
}

void TestFolderScan::stopBetweenTwoFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(makeFiles(dir.path(), {"a.avi", "b.avi", "sub/c.avi", "d.mp4"}));

    BatchIntake intake;
    // Long enough for the zero timer below to be handled before b.avi is due. With no pause, the
    // stop and the next file would race.
    intake.setPauseMs(200);
    // Attached before the intake starts, so that the change to true is recorded as well as the one
    // back to false.
    QSignalSpy adding(&intake, &BatchIntake::addingChanged);
    QStringList added;
    bool hiddenAtOnce = false;
    intake.setAddFile([&](const QString &path) {
        added << QFileInfo(path).fileName();
        // The click arrives through the event loop while the walk pauses.
        QTimer::singleShot(0, &intake, [&] {
            intake.stop();
            // Read right after stop(), while the walk has not yet unwound: the intake must count
            // as no longer adding from that moment, not from the end of the walk.
            hiddenAtOnce = !intake.adding();
        });
    });
    intake.prepare();
    QVERIFY(intake.addFolder(dir.path(), VideoMasks()));
    QVERIFY(walkEnds(intake));

    QCOMPARE(added, QStringList{"a.avi"});
    QVERIFY(hiddenAtOnce);
    // The stop outlives the walk it ended. It is prepare() that clears it, as newIntakeAfterStop
    // shows.
    QVERIFY(intake.StopAdding());
    // One change to true and one to false. The end of the walk must not report false a second time
    // after stop() has done so.
    QCOMPARE(adding.size(), 2);
    QCOMPARE(adding.at(0).at(0).toBool(), true);
    QCOMPARE(adding.at(1).at(0).toBool(), false);
}

void TestFolderScan::newIntakeAfterStop()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(makeFiles(dir.path(), {"a.avi"}));
    BatchIntake intake;
    intake.setPauseMs(0);
    QStringList added;
    intake.setAddFile([&](const QString &path) { added << path; });
    // Stopped with no walk running. The stop still holds for the folder given next, so that walk
    // ends without adding a.avi.
    intake.stop();
    intake.addFolder(dir.path(), VideoMasks());
    QVERIFY(walkEnds(intake));
    QVERIFY(added.isEmpty());

    // Without this call the second addFolder would add nothing, just like the first one.
    intake.prepare();
    QVERIFY(!intake.StopAdding());
    intake.addFolder(dir.path(), VideoMasks());
    QVERIFY(walkEnds(intake));
    QCOMPARE(added.size(), 1);
}

void TestFolderScan::linkLoopIsWalkedOnce()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(makeFiles(dir.path(), {"a.avi", "sub/b.avi"}));
    // sub/back leads to the root and sub/self to sub itself. Followed blindly, they would give
    // paths such as sub/back/a.avi and sub/self/b.avi without end, so each file is expected once,
    // under its real path.
    QVERIFY(QFile::link(dir.path(), dir.filePath(QStringLiteral("sub/back"))));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("sub")), dir.filePath(QStringLiteral("sub/self"))));

    QCOMPARE(addedBy(dir.path(), VideoMasks()), (QStringList{"a.avi", "sub/b.avi"}));
}

void TestFolderScan::vanishedFolderAddsNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(makeFiles(dir.path(), {"a.avi", "gone/b.avi", "kept/c.avi"}));
    BatchIntake intake;
    intake.setPauseMs(0);
    QStringList added;
    intake.setAddFile([&](const QString &path) {
        added << QDir(dir.path()).relativeFilePath(path);
        // The folder disappears after the walk has listed it, before it is entered.
        QDir(dir.filePath(QStringLiteral("gone"))).removeRecursively();
    });
    QSignalSpy skipped(&intake, &BatchIntake::folderSkipped);
    // A single mask means a single pass: the root is listed while gone still exists, and a.avi,
    // the root's own file, is handed on before any subfolder is entered.
    intake.addFolder(dir.path(), {QStringLiteral("*.avi")});
    QVERIFY(walkEnds(intake));
    QCOMPARE(added, (QStringList{"a.avi", "kept/c.avi"}));
    // Left out, but not in silence.
    QCOMPARE(skipped.size(), 1);
    // The signal carries the folder's path first and the system's reason second. The reason is
    // compared with strerror() at run time, so the test does not depend on the wording of the
    // system's messages.
    QCOMPARE(skipped.at(0).at(0).toString(), dir.filePath(QStringLiteral("gone")));
    QCOMPARE(skipped.at(0).at(1).toString(), QString::fromLocal8Bit(::strerror(ENOENT)));
}

// Permission bits do not stop the superuser, so as root the folder is made
// unreadable in the way that stops everyone: it is no folder any more by the time
// the walk enters it (above). As any other user, the bits are tried as well.
void TestFolderScan::unreadableFolderIsTold()
{
    if (::geteuid() == 0)
        QSKIP("permission bits do not stop root; the vanished folder covers the same path");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(makeFiles(dir.path(), {"a.avi", "closed/b.avi", "open/c.avi"}));
    // An empty permission set takes away reading, writing and entering. The root stays readable,
    // so the walk still finds the folder by name and fails when it tries to list it.
    QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("closed")), QFileDevice::Permissions()));
    BatchIntake intake;
    intake.setPauseMs(0);
    QStringList added;
    intake.setAddFile([&](const QString &path) { added << QDir(dir.path()).relativeFilePath(path); });
    QSignalSpy skipped(&intake, &BatchIntake::folderSkipped);
    intake.addFolder(dir.path(), VideoMasks());
    QVERIFY(walkEnds(intake));
    // Given back before the comparisons, because a failing QCOMPARE leaves the function at once
    // and the temporary folder could then not be emptied when it is removed.
    QFile::setPermissions(dir.filePath(QStringLiteral("closed")), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                      | QFileDevice::ExeOwner);
    QCOMPARE(added, (QStringList{"a.avi", "open/c.avi"}));
    // One report for the folder, although VideoMasks() holds sixteen masks and the tree is walked
    // mask by mask.
    QCOMPARE(skipped.size(), 1);
    QCOMPARE(skipped.at(0).at(1).toString(), QString::fromLocal8Bit(::strerror(EACCES)));
}

// Every folder is a step of its own on the event loop, also where no file
// matches: a Stop clicked (or Ctrl+C pressed) in a tree of many empty folders is
// handled before the walk reaches the bottom.
void TestFolderScan::deepTreeGivesBackTheEventLoop()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Starts at one folder and gains one in each of 99 rounds, so bottom.avi lies under 100 nested
    // folders.
    QString deep = QStringLiteral("d");
    for (int level = 1; level < 100; ++level)
        deep += QStringLiteral("/d");
    QVERIFY(makeFiles(dir.path(), {deep + QStringLiteral("/bottom.avi")}));

    BatchIntake intake;
    intake.setPauseMs(0);
    QStringList added;
    intake.setAddFile([&](const QString &path) { added << path; });
    int steps = 0;
    QTimer beat;
    // The timer fires about once per turn of the event loop, and the fifth beat stops the walk. A
    // walk that ran down the whole tree in one turn would have added bottom.avi by then.
    QObject::connect(&beat, &QTimer::timeout, [&] {
        if (++steps == 5)
            intake.stop();
    });
    beat.start(0);
    intake.addFolder(dir.path(), VideoMasks());
    QVERIFY(walkEnds(intake));
    QVERIFY(added.isEmpty());
}

void TestFolderScan::namedPipeIsNotAdded()
{
    // Reading the size of a named pipe would block the window until some writer comes.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(makeFiles(dir.path(), {"real.avi"}));
    // The name matches *.avi, so it is the kind of file and not the mask that has to keep the pipe
    // out.
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.avi"))).constData(), 0600), 0);
    QCOMPARE(addedBy(dir.path(), VideoMasks()), QStringList{"real.avi"});
}

void TestFolderScan::folderChosenDuringAWalk_data()
{
    QTest::addColumn<QStringList>("actions"); // what the user does after the first file of folder a
    // Empty where the user chooses nothing more once the first walk is over.
    QTest::addColumn<QString>("chosenAfterTheWalk");
    QTest::addColumn<QStringList>("expected");
    // What adding() says right after the last action, before the walk has gone on.
    QTest::addColumn<bool>("addingAfterActions");

    QTest::newRow("chosen while walking: walked next")
        << QStringList{"choose b"} << QString() << QStringList{"a/1.avi", "a/2.avi", "b/1.avi"} << true;
    // The stop costs a/2.avi but not b: the choice made after it starts a new intake, so adding()
    // is true again.
    QTest::newRow("chosen while a stopped walk unwinds: walked next")
        << QStringList{"stop", "choose b"} << QString() << QStringList{"a/1.avi", "b/1.avi"} << true;
    // c is chosen before b and stays before it, so waiting folders keep the order of choice and
    // are not sorted.
    QTest::newRow("several chosen: walked in order")
        << QStringList{"choose c", "choose b"} << QString()
        << QStringList{"a/1.avi", "a/2.avi", "c/1.avi", "b/1.avi"} << true;
    QTest::newRow("stop drops what waits")
        << QStringList{"choose b", "stop"} << QString() << QStringList{"a/1.avi"} << false;
    QTest::newRow("stopped, chosen, stopped again")
        << QStringList{"stop", "choose b", "stop"} << QString() << QStringList{"a/1.avi"} << false;
    // The walk goes on while the folder dialog is open, so the stopped one may
    // end before the user has chosen.
    QTest::newRow("stopped walk ends while the dialog is open: walked all the same")
        << QStringList{"stop", "open dialog"} << "b" << QStringList{"a/1.avi", "b/1.avi"} << false;
}

void TestFolderScan::folderChosenDuringAWalk()
{
    QFETCH(QStringList, actions);
    QFETCH(QString, chosenAfterTheWalk);
    QFETCH(QStringList, expected);
    QFETCH(bool, addingAfterActions);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(makeFiles(dir.path(), {"a/1.avi", "a/2.avi", "b/1.avi", "c/1.avi"}));
    BatchIntake intake;
    intake.setPauseMs(50);
    QStringList added;
    bool acted = false;
    bool adding = false;
    intake.setAddFile([&](const QString &path) {
        added << QDir(dir.path()).relativeFilePath(path);
        // Later files are recorded but trigger nothing, otherwise the actions would run again for
        // each file of the folders chosen.
        if (acted)
            return;
        acted = true;
        // The clicks and dialogs arrive through the event loop while the walk pauses.
        QTimer::singleShot(0, &intake, [&] {
            for (const QString &action : actions) {
                if (action == QLatin1String("stop")) {
                    intake.stop();
                } else if (action == QLatin1String("open dialog")) {
                    // Opening the dialog prepares a new intake without naming a folder yet. The
                    // folder follows below, after the stopped walk has ended.
                    intake.prepare();
                } else {
                    intake.prepare();
                    // mid(7) cuts off "choose " with its space, so "choose b" gives "b". addFolder
                    // returns false here because a walk is still running and the folder has to
                    // wait; it returns true where it starts a walk itself.
                    QVERIFY(!intake.addFolder(dir.filePath(action.mid(7)), VideoMasks()));
                }
            }
            adding = intake.adding();
        });
    });
    intake.prepare();
    QVERIFY(intake.addFolder(dir.filePath(QStringLiteral("a")), VideoMasks()));
    QVERIFY(walkEnds(intake));
    if (!chosenAfterTheWalk.isEmpty()) {
        // No second prepare() here: the one made when the dialog opened has already lifted the
        // stop, and it must still count now.
        QVERIFY(intake.addFolder(dir.filePath(chosenAfterTheWalk), VideoMasks()));
        QVERIFY(walkEnds(intake));
    }
    QCOMPARE(added, expected);
    QCOMPARE(adding, addingAfterActions);
    QVERIFY(!intake.adding());
}

void TestFolderScan::descendFlag()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(makeFiles(dir.path(), {"a.avi", "sub/b.avi"}));
    BatchIntake intake;
    intake.setPauseMs(0);
    QStringList added;
    intake.setAddFile([&](const QString &path) { added << path; });
    // Takes a single mask, and false keeps the walk out of subfolders, so sub/b.avi is not found.
    intake.ScanFolder(dir.path(), QStringLiteral("*.avi"), false);
    QVERIFY(walkEnds(intake));
    QCOMPARE(added, QStringList{dir.path() + QStringLiteral("/a.avi")});
}

void TestFolderScan::maskLists()
{
    // The order is part of the contract, not just the contents: files are added mask by mask, so
    // moving an entry changes the results of walkOrder.
    QCOMPARE(VideoMasks(), (QStringList{"*.avi", "*.flv", "*.mp4", "*.mkv", "*.mpg", "*.mpeg", "*.ts",
                                        "*.webm", "*.mts", "*.wmv", "*.mov", "*.m2t", "*.m4v", "*.ogv", "*.3gp",
                                        "*.asf"}));
    QCOMPARE(AudioMasks(), (QStringList{"*.mp3", "*.ac3", "*.wav", "*.wma", "*.ogg", "*.mpa", "*.fla", "*.m4a",
                                        "*.flac", "*.opus", "*.oga", "*.mka", "*.aif", "*.aiff", "*.amr", "*.caf",
                                        "*.au", "*.ape", "*.wv"}));
}

void TestFolderScan::dialogFilters()
{
    const QList<FileDialogFilter> filters = OpenDialogFilters();
    QCOMPARE(filters.size(), 4);
    QCOMPARE(filters.at(OpenDialogSelectedFilter).name, QStringLiteral("All supported files"));
    // The dialog keeps an order of its own: *.m4a stands second among the audio kinds here but
    // eighth in AudioMasks(). Sorting one list like the other would break one of the two tests.
    QCOMPARE(OpenDialogNameFilters(),
             (QStringList{"All supported files (*.avi *.flv *.mp4 *.mkv *.mpg *.mpeg *.ts *.webm *.mts *.wmv "
                          "*.mp3 *.m4a *.ogg *.ac3 *.mpa *.wma *.fla *.wav *.mov *.m2t *.m4v *.ogv *.3gp *.asf "
                          "*.flac *.opus *.oga *.mka *.aif *.aiff *.amr *.caf *.au *.ape *.wv)",
                          "Video Files (*.avi *.flv *.mp4 *.mkv *.mpg *.mpeg *.ts *.webm *.mts *.wmv *.mov *.m2t *.m4v "
                          "*.ogv *.3gp *.asf)",
                          "Audio Files (*.mp3 *.m4a *.ogg *.ac3 *.mpa *.wma *.fla *.wav *.flac *.opus *.oga *.mka "
                          "*.aif *.aiff *.amr *.caf *.au *.ape *.wv)",
                          "All Files (*)"}));
}

// The walk hands each file on from the event loop and waits on it: events are
// handled in the pause after a file. An empty file's message box runs an event
// loop of its own inside the addition; it holds the walk until it is closed, so
// the next file never comes from inside it, nor the first from inside the call
// that starts the walk.
void TestFolderScan::walkWaitsOnTheEventLoop()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(makeFiles(dir.path(), {"a.avi", "b.avi"}));
    BatchIntake intake;
    QElapsedTimer elapsed;
    QStringList added;
    qint64 firstEndedAt = 0;
    qint64 pause = 0;
    int depth = 0;
    int deepest = 0;
    bool handledInPause = false;
    intake.setAddFile([&](const QString &path) {
        // Counts additions that are open at the same time. A second file handed on while the first
        // one's message box is still open would raise this to 2.
        deepest = std::max(deepest, ++depth);
        added << QFileInfo(path).fileName();
        // Measured from the end of the first addition to the start of the second, so the 500 ms of
        // the message box are not counted.
        if (added.size() == 2)
            pause = elapsed.elapsed() - firstEndedAt;
        // Open longer than the pause.
        QEventLoop messageBox;
        QTimer::singleShot(500, &messageBox, &QEventLoop::quit);
        messageBox.exec();
        --depth;
        if (added.size() == 1) {
            firstEndedAt = elapsed.elapsed();
            // Due 50 ms into the pause. It sets the flag only if b.avi has not been added by then,
            // which proves that the loop was free in between.
            QTimer::singleShot(50, &intake, [&] { handledInPause = added.size() == 1; });
        }
    });
    elapsed.start();
    QVERIFY(intake.addFolder(dir.path(), VideoMasks()));
    // addFolder must return before the first file is handed on, even though the walk has already
    // been started.
    QVERIFY(added.isEmpty());
    QVERIFY(walkEnds(intake));
    QCOMPARE(added, (QStringList{"a.avi", "b.avi"}));
    QCOMPARE(deepest, 1);
    QVERIFY(handledInPause);
    // No pause is set in this test, so this is the intake's own default. A pause that began when
    // the addition began would have run out during the message box and give a value near zero.
    QVERIFY2(pause >= 450, qPrintable(QString::number(pause)));
}

// Qt's own listings leave such files out; every one of them is added, under the
// bytes it has, also inside a folder whose own name is no UTF-8.
void TestFolderScan::namesThatAreNoUtf8AreWalked()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray root = QFile::encodeName(dir.path());
    QVERIFY(MakeRawFolder(root + "/Vid\xe9os"));
    // A hex escape takes in as many hex digits as follow it. The characters after these escapes
    // (o, t and the dot) are none, so the names need no split literal.
    for (const char *name : {"/bad\xff\xfe.mp4", "/Vid\xe9os/f\xeate.avi", "/plain.mkv"})
        QVERIFY(MakeRawFile(root + name));

    QStringList added;
    BatchIntake intake;
    intake.setPauseMs(0);
    intake.setAddFile([&](const QString &path) { added << path; });
    intake.prepare();
    intake.addFolder(dir.path(), VideoMasks());
    QVERIFY(walkEnds(intake));

    // Compared as bytes, since that is what has to survive: toBytes() must give back from the
    // QString exactly the name on disk. The order is again that of the masks, *.avi, *.mp4, *.mkv.
    QByteArrayList bytes;
    for (const QString &path : added)
        bytes << SystemFileName::toBytes(path);
    QCOMPARE(bytes, (QByteArrayList{root + "/Vid\xe9os/f\xeate.avi", root + "/bad\xff\xfe.mp4", root + "/plain.mkv"}));
    // The temporary folder is cleared through Qt's own listings, which would miss these names and
    // leave the folder behind.
    RemoveRawTree(root);
}

QTEST_MAIN(TestFolderScan)
#include "tst_folderscan.moc"
