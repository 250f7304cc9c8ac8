/*
 * Drops files, folders and other addresses on the slide list with hand-made drag events, and
 * checks which slides appear, in which order and with which messages. Tests that need the program
 * build their own ControllerFixture, so no slides or messages carry over between them. A drop is
 * only accepted inside the event and its files are added later from the event loop, while folders
 * are walked by BatchIntake, so most results are waited for. Other tests enter through addPaths()
 * or the file chooser instead of a drop.
 */
#include "support/controllerfixture.h"
#include "support/failonprocessleftrunning.h"
#include "ui/slides/slidegridview.h"
#include "ui/windows/filedroptarget.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QScopeGuard>
#include <QUrl>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// The caller owns the result; the tests put it in a unique_ptr that outlives the events made from
// it.
QMimeData *urlData(const QList<QUrl> &urls)
{
    auto *data = new QMimeData;
    data->setUrls(urls);
    return data;
}

QList<QUrl> localUrls(const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    return urls;
}

// What a file manager does: enter, move, then drop, offering copy and move.
bool dragAndDrop(QWidget *target, const QMimeData *data, bool drop = true)
{
    // The middle of the widget, so the position lies inside it whatever its size.
    const QPoint spot(target->width() / 2, target->height() / 2);
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(spot, offered, data, Qt::LeftButton, Qt::NoModifier);
    // The source proposes a move, and the target has to turn that into a copy. If a move were
    // accepted, a file manager could delete the originals after the drop.
    enter.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted() || enter.dropAction() != Qt::CopyAction)
        return false;
    // Ending here leaves the drag hovering over the target, so a test can look at the panel before
    // it sends the leave event itself.
    if (!drop)
        return true;
    QDropEvent dropped(QPointF(spot), offered, data, Qt::LeftButton, Qt::NoModifier);
    dropped.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(target, &dropped);
    // The drop is a new event that proposes a move again, so the change to copy is checked a
    // second time.
    return dropped.isAccepted() && dropped.dropAction() == Qt::CopyAction;
}

} // namespace

// Files and folders dropped on the slide list, and the files that the Add Video
// dialog and the command line hand over several at once.
class TestFileDrop : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void localPathsOfADrag_data();
    void localPathsOfADrag();
    void panelStandsOverAnEmptyListAndWhileDragging();
    void droppedFilesAreAddedInTheirOrder();
    void droppedFolderIsWalkedForVideoAndAudio();
    void stopEndsTheWholeDrop();
    void folderDroppedDuringAWalkIsWalkedNext();
    void otherAddressesAreLeftOutWithAMessage();
    void refusalsOfADropAreToldOnce();
    void dropWithoutEncoderOffersItAndAddsNothing();
    void dialogFilesAreAddedInTheOrderShown_data();
    void dialogFilesAreAddedInTheOrderShown();
};

void TestFileDrop::init()
{
    FailOnProcessLeftRunning();
}

void TestFileDrop::cleanup()
{
    FailOnProcessLeftRunning();
}

void TestFileDrop::localPathsOfADrag_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<int>("ignored");

    // b stands before a so that a sorted result would fail; the order of the drag must be kept.
    QTest::newRow("files in order") << localUrls({"/v/b.mp4", "/v/a.mp4"}) << QStringList{"/v/b.mp4", "/v/a.mp4"}
                                    << 0;
    // The encoded address must come back as a real path: %20 becomes a space and %C3%A9 becomes é.
    QTest::newRow("name with spaces and accents")
        << QList<QUrl>{QUrl(QStringLiteral("file:///v/my%20clip%C3%A9.mkv"))} << QStringList{"/v/my clipé.mkv"} << 0;
    QTest::newRow("web page") << QList<QUrl>{QUrl(QStringLiteral("https://example.com/clip.mp4"))} << QStringList{}
                              << 1;
    // One unusable address must not spoil the drag: the local file is still returned and only the
    // share is counted.
    QTest::newRow("remote share and a file")
        << QList<QUrl>{QUrl(QStringLiteral("smb://server/share/clip.avi")), QUrl::fromLocalFile("/v/c.avi")}
        << QStringList{"/v/c.avi"} << 1;
    QTest::newRow("empty address") << QList<QUrl>{QUrl()} << QStringList{} << 1;
}

void TestFileDrop::localPathsOfADrag()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(QStringList, paths);
    QFETCH(int, ignored);

    std::unique_ptr<QMimeData> data(urlData(urls));
    // Starts at a value that no row expects, so a count that was never written would fail even
    // where 0 is right.
    int left = -1;
    QCOMPARE(FileDropTarget::localPaths(data.get(), &left), paths);
    QCOMPARE(left, ignored);
}

void TestFileDrop::panelStandsOverAnEmptyListAndWhileDragging()
{
    ControllerFixture f;
    QVERIFY(f.ready);
    TVConverter_Main_Form &form = f.controller->form();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Found by its object name, which therefore has to stay the same in the form.
    auto *panel = form.findChild<QLabel *>(QStringLiteral("dragdrop_panel"));
    QWidget *viewport = form.grid()->viewport();

    QVERIFY(panel->isVisible());
    QCOMPARE(panel->text(), QStringLiteral("Drag and Drop your file here"));
    QVERIFY(!panel->property("dropping").toBool());

    // Checked right after the call without waiting: the first slide hides the panel at once.
    f.controller->AddVideoFile(f.makeFile(QStringLiteral("a.mp4")));
    QVERIFY(!panel->isVisible());

    // A drag over the list shows the panel as the drop hint until it leaves.
    std::unique_ptr<QMimeData> data(urlData(localUrls({f.dir.filePath("a.mp4")})));
    QVERIFY(dragAndDrop(viewport, data.get(), false));
    QVERIFY(panel->isVisible());
    // The property tells the drop hint apart from the panel of an empty list, which is visible too
    // but has it false.
    QVERIFY(panel->property("dropping").toBool());
    QDragLeaveEvent leave;
    QApplication::sendEvent(viewport, &leave);
    QVERIFY(!panel->isVisible());

    // Text or pictures dragged from elsewhere are not taken.
    QMimeData text;
    // Data without any addresses must be refused at the enter event already, so the panel does not
    // come up.
    text.setText(QStringLiteral("hello"));
    QVERIFY(!dragAndDrop(viewport, &text, false));
    QVERIFY(!panel->isVisible());

    // Emptying the list brings the panel back in its resting state, not as the drop hint left over
    // from the drag.
    f.controller->engine().clearList();
    QVERIFY(panel->isVisible());
    QVERIFY(!panel->property("dropping").toBool());
}

void TestFileDrop::droppedFilesAreAddedInTheirOrder()
{
    ControllerFixture f;
    QVERIFY(f.ready);
    TVConverter_Main_Form &form = f.controller->form();
    // Neither sorted by name nor by type, so only the order of the drop itself satisfies the
    // checks.
    const QStringList files{f.makeFile("b.mp4"), f.makeFile("a.mkv"), f.makeFile("c.mp3")};

    // Onto the panel of the empty list first, then onto the slides.
    std::unique_ptr<QMimeData> first(urlData(localUrls(files.mid(0, 2))));
    QVERIFY(dragAndDrop(form.findChild<QWidget *>(QStringLiteral("dragdrop_panel")), first.get()));
    // Taken once the drop has finished, never inside it.
    QCOMPARE(f.slideNames(), QStringList{});
    // The wait runs the event loop, and that is what lets the accepted drop reach the list.
    QTRY_COMPARE(f.slideNames(), (QStringList{"b.mp4", "a.mkv"}));

    std::unique_ptr<QMimeData> second(urlData(localUrls(files.mid(2))));
    QVERIFY(dragAndDrop(form.grid()->viewport(), second.get()));
    QTRY_COMPARE(f.slideNames(), (QStringList{"b.mp4", "a.mkv", "c.mp3"}));
    QVERIFY(f.desktop.messages.isEmpty());
    // The files stay where they were.
    for (const QString &file : files)
        QVERIFY(QFile::exists(file));
}

void TestFileDrop::droppedFolderIsWalkedForVideoAndAudio()
{
    ControllerFixture f;
    QVERIFY(f.ready);
    // The names are chosen to show the order of the walk. sub/c.avi is expected before b.mp4, so
    // the whole tree is searched for one mask before the next mask has its turn, and notes.txt
    // matches none.
    QVERIFY(QDir(f.dir.path()).mkpath(QStringLiteral("clips/sub")));
    f.makeFile("clips/b.mp4");
    f.makeFile("clips/a.avi");
    f.makeFile("clips/sub/c.avi");
    f.makeFile("clips/song.mp3");
    f.makeFile("clips/notes.txt");
    f.makeFile("clips/d.m4v");
    const QString loose = f.makeFile("loose.wav");

    // Must listen before the drop, or the signal that the adding began could be missed.
    QSignalSpy adding(&f.controller->intake(), &BatchIntake::addingChanged);
    std::unique_ptr<QMimeData> data(urlData(localUrls({f.dir.filePath("clips"), loose})));
    QVERIFY(dragAndDrop(f.controller->form().grid()->viewport(), data.get()));
    // The masks' order of "Add Folder", video first, then audio; loose files after.
    QTRY_COMPARE(f.slideNames(), (QStringList{"a.avi", "c.avi", "b.mp4", "d.m4v", "song.mp3", "loose.wav"}));
    // The Stop button showed while the folder was walked.
    QVERIFY(adding.size() >= 2);
    // The first signal carries true for the start; at least one more has to follow for the end.
    QCOMPARE(adding.first().first().toBool(), true);
    QVERIFY(!f.controller->intake().adding());
}

void TestFileDrop::stopEndsTheWholeDrop()
{
    ControllerFixture f;
    QVERIFY(f.ready);
    QVERIFY(QDir(f.dir.path()).mkpath(QStringLiteral("clips")));
    f.makeFile("clips/a.avi");
    f.makeFile("clips/b.avi");
    const QString loose = f.makeFile("loose.wav");
    BatchIntake &intake = f.controller->intake();
    intake.setPauseMs(50);
    // Stop is pressed while the first file of the folder is added.
    connect(&f.controller->engine().grid(), &QAbstractItemModel::rowsInserted, &intake, [&intake] {
        // Runs inside the insertion of the first slide, so the stop comes while the walk is still
        // going on.
        intake.stop();
    });
    f.controller->addPaths({f.dir.filePath("clips"), loose});
    QTRY_VERIFY(!intake.walking());
    // b.avi shows that the folder was cut short, and loose.wav that the paths waiting behind the
    // folder were given up too: neither may appear.
    QCOMPARE(f.slideNames(), QStringList{"a.avi"});
    QVERIFY(!intake.adding());
}

void TestFileDrop::folderDroppedDuringAWalkIsWalkedNext()
{
    ControllerFixture f;
    QVERIFY(f.ready);
    QVERIFY(QDir(f.dir.path()).mkpath(QStringLiteral("first")));
    QVERIFY(QDir(f.dir.path()).mkpath(QStringLiteral("second")));
    f.makeFile("first/a.avi");
    f.makeFile("first/b.avi");
    f.makeFile("second/c.avi");
    BatchIntake &intake = f.controller->intake();
    intake.setPauseMs(50);
    // The second folder is dropped while the first file of the first one is added.
    bool dropped = false;
    // Made outside the lambda so that the data is still alive whenever the drop is handled.
    std::unique_ptr<QMimeData> data(urlData(localUrls({f.dir.filePath("second")})));
    connect(&f.controller->engine().grid(), &QAbstractItemModel::rowsInserted, &intake, [&] {
        // exchange() returns the old value: false for a.avi, which lets the drop through, and true
        // for b.avi and c.avi. Without this guard every new slide would drop the folder again.
        if (std::exchange(dropped, true))
            return;
        // A failed check in here only leaves the lambda, but it still marks the test as failed.
        QVERIFY(intake.adding());
        QVERIFY(dragAndDrop(f.controller->form().grid()->viewport(), data.get()));
    });
    f.controller->addPaths({f.dir.filePath("first")});
    QTRY_VERIFY(!intake.walking());
    // Proves that the second drop took place, since otherwise the lambda's checks would not have
    // run at all.
    QVERIFY(dropped);
    // b.avi before c.avi means that the running walk was finished first and the new folder waited
    // for its turn.
    QCOMPARE(f.slideNames(), (QStringList{"a.avi", "b.avi", "c.avi"}));
    QVERIFY(!intake.adding());
}

void TestFileDrop::otherAddressesAreLeftOutWithAMessage()
{
    ControllerFixture f;
    QVERIFY(f.ready);
    const QString file = f.makeFile("a.mp4");
    std::unique_ptr<QMimeData> data(
        urlData({QUrl(QStringLiteral("https://example.com/clip.mp4")), QUrl::fromLocalFile(file)}));
    QVERIFY(dragAndDrop(f.controller->form().grid()->viewport(), data.get()));
    QTRY_COMPARE(f.slideNames(), QStringList{"a.mp4"});
    // Comparing the whole list also proves that the message was given exactly once.
    QCOMPARE(f.desktop.messages, QStringList{FileDropTarget::OnlyLocalFilesText});

    // Only web addresses: the message, and nothing else happens.
    f.desktop.messages.clear();
    std::unique_ptr<QMimeData> web(urlData({QUrl(QStringLiteral("https://example.com/b.mp4"))}));
    // The drag is accepted even though it has nothing to add, as the message can only follow a
    // drop that was taken.
    QVERIFY(dragAndDrop(f.controller->form().grid()->viewport(), web.get()));
    QTRY_COMPARE(f.desktop.messages.size(), 1);
    QCOMPARE(f.slideNames(), QStringList{"a.mp4"});
}

// A drop of many unusable files (and a folder that cannot be opened, here for
// anyone, root included: its path is longer than the system takes) gives one
// message at its end, not a box per file.
void TestFileDrop::refusalsOfADropAreToldOnce()
{
    ControllerFixture f;
    QVERIFY(f.ready);
    QStringList dropped;
    // Twelve empty files are refused, and the empty inside.avi in the walked folder makes
    // thirteen.
    for (int i = 1; i <= 12; ++i) {
        dropped << f.dir.filePath(QStringLiteral("empty%1.mp4").arg(i));
        QVERIFY(WriteDummyMedia(dropped.last(), QByteArray()));
    }
    dropped << f.makeFile("good.mp4");
    const QString walked = f.dir.filePath("walked");
    QVERIFY(WriteDummyMedia(walked + "/inside.avi", QByteArray()));
    // Made one level at a time from inside, as no path to the bottom would be taken.
    const QString cwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(walked));
    QString tooDeep = walked;
    // Short enough for the usual limit of 255 bytes for one name; only the whole path is meant to
    // be too long.
    const QString longName(250, QLatin1Char('n'));
    // Linux takes paths of up to 4096 bytes. Each level adds 251 characters, so from a start of 40
    // the loop ends after 17 levels at 40 + 17 * 251 = 4307.
    while (tooDeep.size() < 4200) {
        // Both calls use the bare name relative to the current folder, which keeps every single
        // path short.
        QVERIFY(QDir().mkdir(longName) && QDir::setCurrent(longName));
        tooDeep += QLatin1Char('/') + longName;
    }
    // The current folder belongs to the whole process, so it is put back before the program gets
    // the drop.
    QVERIFY(QDir::setCurrent(cwd));
    dropped << walked;
    // The temporary folder could not remove what no path reaches.
    const auto removeTooDeep = qScopeGuard([&] {
        // Runs on every way out after this point, failed checks included, and before the fixture
        // is destroyed, because the guard was made later than the fixture.
        QDir::setCurrent(walked);
        int levels = 0;
        // Entering fails below the deepest folder, which ends the loop with levels holding the
        // depth.
        while (QDir::setCurrent(longName))
            ++levels;
        // Goes from the bottom up, since rmdir only removes an empty folder: step out, then delete
        // the one just left.
        for (; levels > 0; --levels) {
            QDir::setCurrent(QStringLiteral(".."));
            QDir().rmdir(longName);
        }
        QDir::setCurrent(cwd);
    });

    std::unique_ptr<QMimeData> data(urlData(localUrls(dropped)));
    QVERIFY(dragAndDrop(f.controller->form().grid()->viewport(), data.get()));
    // The drop is handed on from the event loop.
    QTRY_COMPARE(f.slideNames(), QStringList{"good.mp4"});
    // The message comes at the end of the walk, so the slide of good.mp4 alone would be too early
    // a sign.
    QTRY_VERIFY(!f.controller->intake().walking());
    QCOMPARE(f.desktop.messages.size(), 1);
    const QString message = f.desktop.messages.first();
    // The list of refused files begins with the first one dropped; lines are separated by \r.
    QVERIFY2(message.startsWith("The following files are not valid video or audio files:\r\"" + dropped.first()),
             qPrintable(message));
    // Thirteen refusals with three left over means that ten files are named and the rest only
    // counted.
    QVERIFY2(message.contains("\r... and 3 more.\r\r"), qPrintable(message));
    // Only the beginning of the path is compared, so the test does not fix at which depth the
    // reading failed.
    QVERIFY2(message.contains(QStringLiteral("The following folder could not be read:\r\"%1").arg(walked)),
             qPrintable(message));
    // The reason in brackets is the system's own text, so it is taken from strerror and not
    // written out here.
    QVERIFY2(message.endsWith(QStringLiteral("\" (%1)").arg(QString::fromLocal8Bit(::strerror(ENAMETOOLONG)))),
             qPrintable(message));
}

void TestFileDrop::dropWithoutEncoderOffersItAndAddsNothing()
{
    ControllerFixture f;
    QVERIFY(f.ready);
    // Has to happen before the paths are handed over, because the missing encoder is noticed at
    // that point.
    QVERIFY(QFile::remove(f.dir.filePath("files/ffmpeg")));
    f.controller->addPaths({f.makeFile("a.mp4")});
    // No waiting here: the question is asked within addPaths() itself.
    QCOMPARE(f.desktop.questions.size(), 1);
    QCOMPARE(f.slideNames(), QStringList{});
}

void TestFileDrop::dialogFilesAreAddedInTheOrderShown_data()
{
    QTest::addColumn<QStringList>("picked");
    QTest::addColumn<QStringList>("added");

    QTest::newRow("picked from the bottom up") << QStringList{"c.mp4", "b.mp4", "a.mp4"}
                                               << QStringList{"a.mp4", "b.mp4", "c.mp4"};
    // Compared as plain text, clip10 would come before clip9, because the character 1 is lower
    // than 9.
    QTest::newRow("numbers by their value") << QStringList{"clip10.avi", "clip9.avi", "clip1.avi"}
                                            << QStringList{"clip1.avi", "clip9.avi", "clip10.avi"};
    // Zeros in front do not count, so the values 1, 2 and 10 decide.
    QTest::newRow("leading zeros") << QStringList{"clip010.avi", "clip1.avi", "clip02.avi"}
                                   << QStringList{"clip1.avi", "clip02.avi", "clip010.avi"};
    // By character codes the capitals A and C would both come before b.
    QTest::newRow("letter case aside") << QStringList{"b.mp3", "A.mp3", "C.wav"}
                                       << QStringList{"A.mp3", "b.mp3", "C.wav"};
}

void TestFileDrop::dialogFilesAreAddedInTheOrderShown()
{
    QFETCH(QStringList, picked);
    QFETCH(QStringList, added);

    ControllerFixture f;
    QVERIFY(f.ready);
    QStringList paths;
    for (const QString &name : picked)
        paths << f.makeFile(name);
    // The dialog hands the files back in the order they were picked.
    f.controller->setFileChooser([paths] { return paths; });
    // The chooser answers at once with the prepared paths, so the files are sorted and added
    // before this call returns.
    f.controller->add_videoClick();
    QCOMPARE(f.slideNames(), added);
}

// Provides main() with a QApplication, which the widgets in these tests need.
QTEST_MAIN(TestFileDrop)
#include "tst_ui_filedrop.moc"
