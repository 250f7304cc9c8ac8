/*
 * Checks how an output name is chosen in a folder and how the encoder's argument list and its
 * display line are built from a parameter string. The table-driven tests pair a _data method,
 * which fills the rows, with the method that fetches one row per run. Where the choice of a name
 * depends on what already exists, the files are made in a temporary folder first. The last test
 * passes the built list to a real process, to show that an awkward file name arrives there as one
 * argument and is not interpreted.
 */
#include "engine/conversioncommand.h"
#include "engine/outputpath.h"
#include "support/failonprocessleftrunning.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestConversionCommand : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void withExtension_data();
    void withExtension();
    void freePath_data();
    void freePath();
    void keepsCountingPastThirty();
    void emptyFolderGivesNoPath();
    void command_data();
    void command();
    void hostileNamesStayOneArgument_data();
    void hostileNamesStayOneArgument();

private:
    static void touch(const QString &path);
};

void TestConversionCommand::init()
{
    FailOnProcessLeftRunning();
}

void TestConversionCommand::cleanup()
{
    FailOnProcessLeftRunning();
}

// Makes an empty file, with any folders missing above it. A QVERIFY that fails here returns from
// this helper only: the failure is recorded, but the calling test carries on.
void TestConversionCommand::touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

void TestConversionCommand::withExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("replaced") << "clip.avi"
                              << "clip.mp4";
    QTest::newRow("appended") << "clip"
                              << "clip.mp4";
    QTest::newRow("only the last dot") << "clip.final.mkv"
                                       << "clip.final.mp4";
    // The only dot stands at position 0, so all of ".clip" is taken as the extension and nothing
    // is left in front of ".mp4".
    QTest::newRow("leading dot only") << ".clip"
                                      << ".mp4";
}

void TestConversionCommand::withExtension()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(OutputPath::withExtension(name, ".mp4"), expected);
}

void TestConversionCommand::freePath_data()
{
    QTest::addColumn<QString>("folder");       // relative to the temporary folder
    QTest::addColumn<QStringList>("existing"); // files (or folders, ending in /) already there
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("renamed");

    QTest::newRow("free") << "out" << QStringList{} << "/in/clip.avi"
                          << "out/clip.mp4" << false;
    QTest::newRow("two taken") << "out" << QStringList{"out/clip.mp4", "out/clip_1.mp4"} << "/in/clip.avi"
                               << "out/clip_2.mp4" << true;
    QTest::newRow("a folder does not count") << "out" << QStringList{"out/clip.mp4/"} << "/in/clip.avi"
                                             << "out/clip.mp4" << false;
    QTest::newRow("extension in the folder name") << "a.mp4/out" << QStringList{"a.mp4/out/clip.mp4"}
                                                  << "/in/clip.avi"
                                                  << "a.mp4/out/clip_1.mp4" << true;
    // The source first becomes "intro.mp4 (copy).mp4". That is taken, so _1 goes in front of the
    // closing ".mp4" and the earlier one inside the name is left alone.
    QTest::newRow("the number goes before the last extension only")
        << "out" << QStringList{"out/intro.mp4 (copy).mp4"} << "/in/intro.mp4 (copy).mov"
        << "out/intro.mp4 (copy)_1.mp4" << true;
    QTest::newRow("a name that repeats the extension")
        << "out" << QStringList{"out/a.mp4.mp4"} << "/in/a.mp4.avi"
        << "out/a.mp4_1.mp4" << true;
    QTest::newRow("hidden name") << "out" << QStringList{"out/.mp4"} << "/in/.clip"
                                 << "out/_1.mp4" << true;
    QTest::newRow("a dangling link counts as taken") << "out" << QStringList{"out/clip.mp4@"} << "/in/clip.avi"
                                                     << "out/clip_1.mp4" << true;
}

void TestConversionCommand::freePath()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, existing);
    QFETCH(QString, source);
    QFETCH(QString, expected);
    QFETCH(bool, renamed);

    QTemporaryDir dir;
    for (const QString &item : existing) {
        // The last character picks the kind of item: / makes a folder, @ a link to a target that
        // does not exist, anything else an empty file. The @ is chopped off, so "out/clip.mp4@"
        // becomes the link out/clip.mp4. The mkpath inside the condition is needed because the
        // link's folder must exist before the link.
        if (item.endsWith('/'))
            QVERIFY(QDir().mkpath(dir.filePath(item)));
        else if (item.endsWith('@') && QDir().mkpath(QFileInfo(dir.filePath(item)).path()))
            QVERIFY(QFile::link(dir.filePath("nowhere"), dir.filePath(item.chopped(1))));
        else
            touch(dir.filePath(item));
    }
    // Starts as the opposite of the expected value, so a freePath that never wrote the flag would
    // fail the second comparison.
    bool wasRenamed = !renamed;
    QCOMPARE(OutputPath::freePath(dir.filePath(folder), source, ".mp4", &wasRenamed), dir.filePath(expected));
    QCOMPARE(wasRenamed, renamed);
}

void TestConversionCommand::keepsCountingPastThirty()
{
    QTemporaryDir dir;
    // clip.mp4 and clip_1 to clip_30 make 31 taken names, so the first free one is clip_31. A
    // search that gave up after thirty numbers would fail here.
    touch(dir.filePath("clip.mp4"));
    for (int n = 1; n <= 30; ++n)
        touch(dir.filePath(QString("clip_%1.mp4").arg(n)));
    QCOMPARE(OutputPath::freePath(dir.path(), "/in/clip.avi", ".mp4"), dir.filePath("clip_31.mp4"));
}

void TestConversionCommand::emptyFolderGivesNoPath()
{
    // Without a folder there is nowhere to put the file, and the answer is an empty path, not a
    // bare file name.
    QVERIFY(OutputPath::freePath("", "/in/clip.avi", ".mp4").isEmpty());
}

void TestConversionCommand::command_data()
{
    QTest::addColumn<QString>("params");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("displayLine");

    QTest::newRow("plain profile")
        << "-qscale 0 -ac 2 -f avi"
        << QStringList{"-y", "-i", "/in/clip.mkv", "-qscale", "0", "-ac", "2", "-f", "avi", "/out/clip.avi"}
        << R"("/p/files/ffmpeg" -y -i "/in/clip.mkv" -qscale 0 -ac 2 -f avi "/out/clip.avi")";
    // ffmpeg applies an option to the next file named after it, so genpts must stand before -i to
    // affect the reading. The pair is copied there and also stays among the output options.
    QTest::newRow("genpts stands before the input too")
        << "-fflags genpts -vcodec copy -acodec copy -f matroska"
        << QStringList{"-y", "-fflags", "genpts", "-i", "/in/clip.mkv", "-fflags", "genpts", "-vcodec", "copy",
                       "-acodec", "copy", "-f", "matroska", "/out/clip.avi"}
        << R"("/p/files/ffmpeg" -y -fflags genpts -i "/in/clip.mkv" -fflags genpts -vcodec copy -acodec copy -f matroska "/out/clip.avi")";
    // The list is split at spaces and drops the empty piece. The display line puts its own space
    // in front of the unchanged parameter text, and the two spaces show side by side.
    QTest::newRow("leading space doubles in the display line only")
        << " -vcodec wmv2 -acodec wmav2"
        << QStringList{"-y", "-i", "/in/clip.mkv", "-vcodec", "wmv2", "-acodec", "wmav2", "/out/clip.avi"}
        << R"("/p/files/ffmpeg" -y -i "/in/clip.mkv"  -vcodec wmv2 -acodec wmav2 "/out/clip.avi")";
    QTest::newRow("genpts is case-sensitive")
        << "-FFLAGS genpts"
        << QStringList{"-y", "-i", "/in/clip.mkv", "-FFLAGS", "genpts", "/out/clip.avi"}
        << R"("/p/files/ffmpeg" -y -i "/in/clip.mkv" -FFLAGS genpts "/out/clip.avi")";
}

void TestConversionCommand::command()
{
    QFETCH(QString, params);
    QFETCH(QStringList, arguments);
    QFETCH(QString, displayLine);
    const ConversionCommand command = ConversionCommand::build("/p/files/ffmpeg", "/in/clip.mkv", params, "/out/clip.avi");
    QCOMPARE(command.program, QString("/p/files/ffmpeg"));
    QCOMPARE(command.arguments, arguments);
    QCOMPARE(command.displayLine, displayLine);
}

void TestConversionCommand::hostileNamesStayOneArgument_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("double quote") << "a\"b.avi";
    QTest::newRow("command substitution") << "$(touch pwned).avi";
    QTest::newRow("backtick") << "`touch pwned`.avi";
    QTest::newRow("semicolon") << "a; rm -rf x.avi";
    QTest::newRow("newline") << "a\nb.avi";
    QTest::newRow("leading dash") << "-vf evil.avi";
}

void TestConversionCommand::hostileNamesStayOneArgument()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString source = dir.filePath(name);
    // None of the names holds a slash, so each is a single file name: "a; rm -rf x.avi" gives
    // "out/a; rm -rf x.mp4".
    const QString output = dir.filePath("out/" + OutputPath::withExtension(name, ".mp4"));
    const ConversionCommand command = ConversionCommand::build("/bin/echo", source, "-f mp4", output);
    // The count compares whole elements, so a path that was split or quoted would give 0.
    QCOMPARE(command.arguments.count(source), 1);
    QCOMPARE(command.arguments.last(), output);

    // Run a real program with the list: it must see the name unchanged and nothing else runs.
    QProcess process;
    // A "touch pwned" that did get executed would leave its file in this directory, where the last
    // check looks for it.
    process.setWorkingDirectory(dir.path());
    // printf repeats its format for as many arguments as it is given and ends each with a zero
    // byte. A file name cannot contain that byte, so splitting on it keeps "a\nb.avi" in one
    // piece.
    process.start("/usr/bin/printf", QStringList{"%s\\0"} + command.arguments);
    QVERIFY(process.waitForFinished());
    const QList<QByteArray> seen = process.readAllStandardOutput().split('\0');
    QVERIFY(seen.contains(source.toLocal8Bit()));
    QVERIFY(!QFile::exists(dir.filePath("pwned")));
}

QTEST_GUILESS_MAIN(TestConversionCommand)
#include "tst_conversioncommand.moc"
