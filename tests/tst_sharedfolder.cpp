#include "engine/partialfolder.h"
#include "support/dummymedia.h"
#include "support/failonprocessleftrunning.h"
#include "support/partialoutputs.h"
#include "support/processesmentioning.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// An output folder that other users may write to (mode 0777, not sticky), with a
// second account acting in it as a hostile user would, before and while the tool
// converts. Whatever the stranger does: nothing is written through their link,
// nothing of theirs is deleted or taken over, no run hangs, and "done" is said
// only of a whole output under its own name.
namespace {
const QString Tool = QStringLiteral(PROGRAM_DIR "/orvanta-convert");
constexpr uid_t Stranger = 65534;
const QString PrivateFolder = PartialFolder::Prefix + QLatin1Char('*');
const QByteArray Converted = "converted";
}

class TestSharedFolder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void attack_data();
    void attack();
    void liveWriterElsewhereIsLeftAlone();
    void sourceChangedWhileConverting();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Runs a shell command as the second account, in the test's folder.
    int asStranger(const QString &command);
    QProcess *startTool(const QStringList &sources);
    QStringList outputFolder() const;
    uid_t ownerOf(const QString &name) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_tool;
};

void TestSharedFolder::init()
{
    FailOnProcessLeftRunning();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The stranger may walk in, and write into the output folder.
    QVERIFY(::chmod(QFile::encodeName(m_dir->path()).constData(), 0755) == 0);
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("out")));
    QVERIFY(::chmod(QFile::encodeName(path("out")).constData(), 0777) == 0);
    QVERIFY(WriteDummyMedia(path("in/a.mkv")));
    QVERIFY(WriteDummyMedia(path("victim.txt"), "root's own"));
    // Files of the owner's that look like a dead writer's leftovers.
    QVERIFY(WriteDummyMedia(path("out/batch.lock"), {}) && WriteDummyMedia(path("out/.gitkeep"), {}));
    QVERIFY(WriteDummyMedia(path("out/old.avi"), {}));
    QVERIFY(WriteDummyMedia(path("out/.old.avi.orvanta-000000000000-1-1.avi"), "half"));
}

void TestSharedFolder::cleanup()
{
    if (m_tool && m_tool->state() != QProcess::NotRunning) {
        m_tool->kill();
        m_tool->waitForFinished();
    }
    m_tool.reset();
    QVERIFY2(ProcessesMentioning(m_dir->path()).isEmpty(), "a process of the run was left running");
    FailOnProcessLeftRunning();
    m_dir.reset();
}

int TestSharedFolder::asStranger(const QString &command)
{
    QProcess shell;
    shell.setWorkingDirectory(m_dir->path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OUT"), path("out"));
    environment.insert(QStringLiteral("VICTIM"), path("victim.txt"));
    shell.setProcessEnvironment(environment);
    shell.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=%1").arg(Stranger),
                                            QStringLiteral("--regid=%1").arg(Stranger), QStringLiteral("--clear-groups"),
                                            QStringLiteral("--"), QStringLiteral("/bin/sh"), QStringLiteral("-c"), command});
    if (!shell.waitForFinished(20000))
        return -1;
    return shell.exitCode();
}

QProcess *TestSharedFolder::startTool(const QStringList &sources)
{
    m_tool = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Slow enough for the stranger to act while the encoder runs.
    environment.insert(QStringLiteral("FAKE_SCRIPT"), QStringLiteral("sleep 2500\nwrite converted\n"));
    m_tool->setProcessEnvironment(environment);
    m_tool->setWorkingDirectory(m_dir->path());
    m_tool->setProcessChannelMode(QProcess::MergedChannels);
    m_tool->start(Tool, QStringList{QStringLiteral("--profile"), QStringLiteral("1"), QStringLiteral("--output"),
                                    path("out"), QStringLiteral("--encoder"), QStringLiteral(FAKE_ENCODER_PATH)}
                            + sources);
    return m_tool.get();
}

// The names in the output folder, a private folder shown by its prefix.
QStringList TestSharedFolder::outputFolder() const
{
    QStringList names;
    for (const QString &name : QDir(path("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System))
        names << (name.startsWith(PartialFolder::Prefix) ? PrivateFolder : name);
    names.sort();
    return names;
}

uid_t TestSharedFolder::ownerOf(const QString &name) const
{
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(path(name)).constData(), &info) == 0 ? info.st_uid : uid_t(-1);
}

void TestSharedFolder::attack_data()
{
    QTest::addColumn<QString>("before"); // the stranger's commands before the run
    QTest::addColumn<QString>("during"); // and while the encoder runs
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");       // part of what the tool tells
    QTest::addColumn<QString>("converted");  // the file that holds the output
    QTest::addColumn<QStringList>("theirs"); // what the stranger owns afterwards

    const QString kept = QStringLiteral("a (name taken).avi");
    const QString taken = QStringLiteral("could not take the name");
    QTest::newRow("link to a file of root's at the output name")
        << ""
        << R"(rm -f "$OUT/a.avi" && ln -s "$VICTIM" "$OUT/a.avi")" << 1 << taken << kept
        << QStringList{"a.avi"};
    QTest::newRow("a file of the stranger's at the output name")
        << ""
        << R"(rm -f "$OUT/a.avi" && echo theirs > "$OUT/a.avi" && chmod 666 "$OUT/a.avi")" << 1 << taken
        << kept << QStringList{"a.avi"};
    QTest::newRow("a pipe at the output name")
        << ""
        << R"(rm -f "$OUT/a.avi" && mkfifo "$OUT/a.avi")" << 1 << taken << kept << QStringList{"a.avi"};
    QTest::newRow("a folder at the output name")
        << ""
        << R"(rm -f "$OUT/a.avi" && mkdir "$OUT/a.avi")" << 1 << taken << kept << QStringList{"a.avi"};
    QTest::newRow("the placeholder taken away")
        << ""
        << R"(rm -f "$OUT/a.avi")" << 0 << "Done"
        << "a.avi" << QStringList();
    QTest::newRow("links and files into the private folder")
        << ""
        << R"(for d in "$OUT"/.orvanta-partial-*; do ln -s "$VICTIM" "$d/a.avi"; echo x > "$d/x"; done; true)"
        << 0 << "Done"
        << "a.avi" << QStringList();
    QTest::newRow("links at every name a partial file once had")
        << R"(ln -s "$VICTIM" "$OUT/.a.avi.orvanta-000000000000-1-1.avi"; ln -s "$VICTIM" "$OUT/a_1.avi")"
        << "" << 0 << "Done"
        << "a.avi" << QStringList{".a.avi.orvanta-000000000000-1-1.avi", "a_1.avi"};
    QTest::newRow("a private folder of the stranger's naming root's files")
        << R"(mkdir -m 700 "$OUT/.orvanta-partial-decoy" && printf 'orvanta partial output\nplaceholder 62617463682e6c6f636b\ndevice 0\ninode 0\n' > "$OUT/.orvanta-partial-decoy/writer.lock")"
        << "" << 0 << "Done"
        << "a.avi" << QStringList{PrivateFolder};
}

void TestSharedFolder::attack()
{
    QFETCH(QString, before);
    QFETCH(QString, during);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QFETCH(QString, converted);
    QFETCH(QStringList, theirs);
    if (::geteuid() != 0)
        QSKIP("acting as a second account needs root (setpriv --reuid=65534)");
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("setpriv is not installed");

    if (asStranger(R"(test -w "$OUT" && test -r "$VICTIM")") != 0)
        QSKIP("the second account cannot reach the test's folder (set TMPDIR to a folder others may enter)");

    if (!before.isEmpty())
        QCOMPARE(asStranger(before), 0);
    QProcess *tool = startTool({path("in/a.mkv")});
    // The run's own private folder stands once the encoder is about to start.
    QTRY_VERIFY_WITH_TIMEOUT(QDir(path("out")).entryList({PrivateFolder}, QDir::Dirs | QDir::Hidden).size()
                                 > (theirs.contains(PrivateFolder) ? 1 : 0),
                             20000);
    if (!during.isEmpty())
        QCOMPARE(asStranger(during), 0);
    QVERIFY2(tool->waitForFinished(60000), "the run hangs");
    const QString told = QString::fromUtf8(tool->readAll());
    QVERIFY2(told.contains(said), qPrintable(told));
    QCOMPARE(tool->exitCode(), exitCode);

    // The victim is as it was, the output is whole and ours, and only the stranger's
    // own files are theirs.
    QFile victim(path("victim.txt"));
    QVERIFY(victim.open(QIODevice::ReadOnly));
    QCOMPARE(victim.readAll(), QByteArray("root's own"));
    QFile output(path("out/" + converted));
    QVERIFY(output.open(QIODevice::ReadOnly));
    QCOMPARE(output.readAll(), Converted);
    QCOMPARE(ownerOf("out/" + converted), uid_t(0));
    QStringList strangers;
    for (const QString &name : QDir(path("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System)) {
        if (ownerOf("out/" + name) == Stranger)
            strangers << (name.startsWith(PartialFolder::Prefix) ? PrivateFolder : name);
    }
    strangers.sort();
    QCOMPARE(strangers, theirs);
    // The owner's look-alikes of leftovers are all there; no private folder of the run is.
    QStringList expected = QStringList{".gitkeep", "batch.lock", "old.avi", ".old.avi.orvanta-000000000000-1-1.avi",
                                       converted}
                           + theirs;
    expected.removeDuplicates();
    expected.sort();
    QCOMPARE(outputFolder(), expected);
}

// A writer whose process this run cannot see (another machine sharing the folder,
// another pid namespace) still holds its lock: its folder and placeholder stay.
// Once it has died, the next run clears them.
void TestSharedFolder::liveWriterElsewhereIsLeftAlone()
{
    QVERIFY(WriteDummyMedia(path("out/live.avi"), {}));
    QString error;
    std::optional<PartialFolder> living =
        PartialFolder::create(path("out"), QStringLiteral("live.avi"), *PartialFolder::idOf(path("out/live.avi")), &error);
    QVERIFY2(living, qPrintable(error));
    const QString livingFolder = QFileInfo(living->path()).fileName();
    // The lock is held by a process in a pid namespace of its own where one can be made.
    QProcess holder;
    const QString lock = living->path() + QStringLiteral("/writer.lock");
    const bool ownNamespace = QProcess::execute(QStringLiteral("unshare"), {"--pid", "--fork", "true"}) == 0;
    holder.start(ownNamespace ? QStringLiteral("unshare") : QStringLiteral("flock"),
                 (ownNamespace ? QStringList{"--pid", "--fork", "--kill-child", "flock"} : QStringList{}) + QStringList{lock, "sleep", "60"});
    QVERIFY(holder.waitForStarted());
    living.reset(); // this process lets the lock go; the holder keeps it
    QTest::qWait(300);

    QProcess *tool = startTool({path("in/a.mkv")});
    QVERIFY(tool->waitForFinished(60000));
    QCOMPARE(tool->exitCode(), 0);
    QVERIFY(QFileInfo::exists(path("out/live.avi")));
    QVERIFY(QFileInfo::exists(path("out/" + livingFolder + "/live.avi")));

    holder.kill();
    QVERIFY(holder.waitForFinished());
    tool = startTool({path("in/a.mkv")});
    QVERIFY(tool->waitForFinished(60000));
    QCOMPARE(tool->exitCode(), 0);
    QVERIFY(!QFileInfo::exists(path("out/live.avi")));
    QVERIFY(!QFileInfo::exists(path("out/" + livingFolder)));
}

void TestSharedFolder::sourceChangedWhileConverting()
{
    QProcess *tool = startTool({path("in/a.mkv")});
    QTRY_VERIFY_WITH_TIMEOUT(!PartialFoldersIn(path("out")).isEmpty(), 20000);
    QTest::qWait(300);
    QFile source(path("in/a.mkv"));
    QVERIFY(source.open(QIODevice::Append));
    source.write(" and more");
    source.close();
    QVERIFY(tool->waitForFinished(60000));
    const QString told = QString::fromUtf8(tool->readAll());
    QCOMPARE(tool->exitCode(), 1);
    QVERIFY2(told.contains("the source file changed while it was converted"), qPrintable(told));
    QVERIFY(!QFileInfo::exists(path("out/a.avi")));
}

QTEST_GUILESS_MAIN(TestSharedFolder)
#include "tst_sharedfolder.moc"
