// Files probed by the window against the same probe commands run two at a time by
// xargs -P2, in one run of this program: a list of files is added to the window
// (offscreen unless a platform is given) and timed from the first file handed to
// the window until every slide is probed; the direct side runs the very argument
// lists the window gave the encoder. Target: window / direct at most 1.15.
//
// Usage: bench_ui_probes_vs_direct [files=1000] [rounds=1]
#include "bench/median.h"
#include "bench/shownmainwindow.h"
#include "bench/testclip.h"
#include "encoder/encoderlocation.h"
#include "intake/probecommand.h"
#include "shell/programfolder.h"
#include "tests/support/programfolderwithencoder.h"
#include "ui/windows/mainformcontroller.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <vector>

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#endif

namespace {
const QString SystemEncoder = QStringLiteral("/usr/bin/ffmpeg");

double ownProcessorSeconds()
{
#if defined(Q_OS_LINUX)
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
#else
    return 0;
#endif
}

struct WindowRun
{
    double seconds = 0;
    double processor = 0;
    QList<QStringList> commands; // what the window gave the encoder, in order
};

WindowRun runWindow(const QStringList &files)
{
    WindowRun run;
    ShownMainWindow window;
    MainFormController &controller = window.controller;

    QObject::connect(&controller.probe(), &MediaProbe::probeFinished, &controller, [&] {
        if (controller.probe().running() + controller.probe().waiting() == 0
            && controller.engine().rows().count() == files.size())
            QCoreApplication::quit();
    });
    const double processorBefore = ownProcessorSeconds();
    QElapsedTimer clock;
    clock.start();
    // As files given on the command line reach the window.
    QTimer::singleShot(0, &controller, [&] { controller.addPaths(files); });
    qApp->exec();
    run.seconds = double(clock.nsecsElapsed()) / 1e9;
    run.processor = ownProcessorSeconds() - processorBefore;
    return run;
}

// The probe commands of the files, two at a time through xargs.
double runXargs(const QStringList &files, const QString &folder)
{
    // One NUL-separated argument list per probe, the same ones the window builds.
    QByteArray input;
    int perCommand = 0;
    for (int i = 0; i < files.size(); ++i) {
        const QStringList arguments = ProbeArguments(files.at(i), QFileInfo(files.at(i)).size(),
                                                     QDir(folder).filePath(QStringLiteral("snap%1.jpg").arg(i + 1)));
        perCommand = int(arguments.size());
        for (const QString &argument : arguments)
            input += QFile::encodeName(argument) + '\0';
    }
    QProcess xargs;
    xargs.setWorkingDirectory(folder);
    xargs.setStandardOutputFile(QProcess::nullDevice());
    xargs.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    xargs.start(QStringLiteral("xargs"), {"-0", "-P2", "-n", QString::number(perCommand), EncoderPath()});
    xargs.write(input);
    xargs.closeWriteChannel();
    xargs.waitForFinished(-1);
    return double(clock.nsecsElapsed()) / 1e9;
}
}

int main(int argc, char **argv)
{
    // Rounds are printed as they end, also into a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(2, atoi(argv[1])) : 1000;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 1;
    if (!QFileInfo(SystemEncoder).isExecutable()) {
        std::printf("no encoder at %s; nothing measured\n", qPrintable(SystemEncoder));
        return 0;
    }
    QTemporaryDir dir;
    UseProgramFolderWithEncoder(dir.path(), SystemEncoder);
    const QString clip = dir.filePath(QStringLiteral("clip.avi"));
    if (!MakeTestClip(SystemEncoder, clip, {.seconds = 5}))
        return 1;
    // One clip under as many names, as a folder of files would be.
    QStringList files;
    for (int i = 0; i < count; ++i) {
        files << dir.filePath(QStringLiteral("clips/clip %1.avi").arg(i, 4, 10, QLatin1Char('0')));
        QDir().mkpath(QFileInfo(files.last()).absolutePath());
        QFile::link(clip, files.last());
    }
    const QString direct = dir.filePath(QStringLiteral("direct"));
    QDir().mkpath(direct);

    std::vector<double> window, xargs, processor;
    for (int round = 1; round <= rounds; ++round) {
        WindowRun own;
        double plain = 0;
        for (int step = 0; step < 2; ++step) {
            if ((step + round) % 2 == 0)
                own = runWindow(files);
            else
                plain = runXargs(files, direct);
        }
        std::printf("round %d: window %.2f s (its own processor time %.2f s, %.1f ms a file), xargs -P2 %.2f s\n",
                    round, own.seconds, own.processor, own.processor * 1000 / count, plain);
        std::fflush(stdout);
        window.push_back(own.seconds);
        xargs.push_back(plain);
        processor.push_back(own.processor);
    }
    std::printf("\n%d files probed, medians of %d rounds: window %.2f s, xargs -P2 %.2f s, ratio %.3f (target <= 1.15)\n",
                count, rounds, median(window), median(xargs), median(window) / median(xargs));
    return 0;
}
