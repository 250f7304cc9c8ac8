// A long list left in the window for days: how long the window takes to answer when
// a saved list of 1,000, 10,000 and 40,000 finished entries comes back at start, and
// how many bytes the program writes while 1,000 added files are probed.
//
//   bench_ui_savedlist [fake encoder]
//
// Each restore runs in a child process of its own (this program in "restore N" mode),
// so that every size starts from an empty program. The fake encoder is found in the
// build tree, or given as the only argument. Runs off screen unless a platform is set.
#include "bench/fakeprobescript.h"
#include "bench/rununtil.h"
#include "bench/shownmainwindow.h"
#include "shell/programfolder.h"
#include "tests/support/dummymedia.h"
#include "tests/support/programfolderwithencoder.h"
#include "ui/windows/mainformcontroller.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

// Bytes this process has handed to write() so far (the log is off, no encoder
// reads from us: it is what the settings and the saved list cost).
qint64 bytesWritten()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}


// One start with a saved list of `entries` done files, as main() makes the window;
// prints "answered <ms>": from the start of the restore until a timer queued at its
// start has run, i.e. until the window takes input again.
int runRestore(int argc, char **argv, int entries, const QString &fakeEncoder)
{
    QApplication app(argc, argv);
    QTemporaryDir folder;
    UseProgramFolderWithEncoder(folder.path(), fakeEncoder);
    UseFakeProbeScript(folder);
    const QString output = folder.filePath(QStringLiteral("converted.avi"));
    {
        QFile file(output);
        file.open(QIODevice::WriteOnly);
        file.write("converted");
    }
    QJsonArray list;
    for (int i = 0; i < entries; ++i) {
        const QString source = folder.filePath(QStringLiteral("clip %1.mp4").arg(i, 5, 10, QLatin1Char('0')));
        WriteDummyMedia(source);
        list.append(QJsonObject{{QStringLiteral("source"), source},
                                {QStringLiteral("state"), QStringLiteral("done")},
                                {QStringLiteral("output"), output}});
    }
    {
        QFile file(folder.filePath(QStringLiteral("OrvantaConverter.list.json")));
        file.open(QIODevice::WriteOnly);
        file.write(QJsonDocument(QJsonObject{{QStringLiteral("entries"), list}}).toJson());
    }

    ShownMainWindow window;
    MainFormController &controller = window.controller;
    QElapsedTimer clock;
    double answeredMs = -1;
    // Queued before the restore: it runs once the window takes events again.
    QTimer::singleShot(0, &controller, [&] {
        answeredMs = double(clock.nsecsElapsed()) / 1e6;
        QCoreApplication::quit();
    });
    clock.start();
    controller.restoreSavedList();
    QCoreApplication::exec();
    std::printf("answered %.1f slides %d\n", answeredMs, controller.engine().rows().count());
    std::fflush(stdout);
    return 0;
}

// Bytes written from the moment 1,000 files are given until every one is probed
// (and a second more, for a save that waits).
int runProbeWrites(int argc, char **argv, const QString &fakeEncoder)
{
    QApplication app(argc, argv);
    constexpr int kFiles = 1000;
    QTemporaryDir folder;
    UseProgramFolderWithEncoder(folder.path(), fakeEncoder);
    UseFakeProbeScript(folder);
    QStringList paths;
    for (int i = 0; i < kFiles; ++i) {
        paths << folder.filePath(QStringLiteral("clips/holiday clip %1.mp4").arg(i, 4, 10, QLatin1Char('0')));
        WriteDummyMedia(paths.last());
    }
    ShownMainWindow window;
    MainFormController &controller = window.controller;
    controller.restoreSavedList();
    controller.intake().setPauseMs(0);

    const qint64 before = bytesWritten();
    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(0, &controller, [&] { controller.addPaths(paths); });
    const EntryRows &rows = controller.engine().rows();
    RunUntil([&] { return !controller.intake().walking() && AllProbed(rows, kFiles); });
    const double probedMs = double(clock.nsecsElapsed()) / 1e6;
    QTimer::singleShot(1100, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    std::printf("1,000 files added and probed in %.0f ms: %.2f MB written   (target < 5 MB)\n", probedMs,
                double(bytesWritten() - before) / 1e6);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("restore") && argc > 3) {
        int one = 1;
        return runRestore(one, argv, QString::fromLocal8Bit(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]));
    }

    QString fake;
    {
        QCoreApplication probeApp(argc, argv);
        fake = argc > 1 ? QString::fromLocal8Bit(argv[1])
                        : QCoreApplication::applicationDirPath() + QStringLiteral("/../tests/fakeencoder/fake_encoder");
        if (!QFile::exists(fake)) {
            std::printf("no fake encoder: give its path as the argument\n");
            return 0;
        }
        for (const int entries : {1000, 10000, 40000}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("restore"), QString::number(entries), fake});
            if (!child.waitForFinished(900000)) {
                std::printf("restore of %d entries: no answer within 15 min\n", entries);
                child.kill();
                child.waitForFinished();
                continue;
            }
            const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
            const double answered = words.value(1).toDouble();
            std::printf("restore of %6d done entries: window answers after %8.1f ms (%.3f ms per entry)"
                        "   (target: linear, 40,000 under 2 s)\n",
                        entries, answered, answered / entries);
            std::fflush(stdout);
        }
    }
    int one = 1;
    return runProbeWrites(one, argv, fake);
}
