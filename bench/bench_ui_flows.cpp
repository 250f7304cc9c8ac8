// The window under load, as a user meets it: how long the event loop stalls while a
// folder of 1,000 files is added and probed by the fake encoder, how much memory the
// program holds with 1,000 slides, and the time from start to the first painted window.
//
//   bench_ui_flows              every figure; the start-up figure is taken in fresh
//                               child processes (this program in "startup" mode)
//   bench_ui_flows startup      one start, main-like; prints "painted <ms>" at the
//                               first paint of the window and ends
//   bench_ui_flows baseline     the same with a bare QMainWindow in place of the program
//
// Run with QT_QPA_PLATFORM unset under xvfb-run for a real X server; offscreen is used
// when no platform is given. The fake encoder is found in the build tree, or given
// as the only argument.
#include "bench/median.h"
#include "bench/fakeprobescript.h"
#include "bench/rununtil.h"
#include "bench/shownmainwindow.h"
#include "shell/configkeys.h"
#include "shell/configstore.h"
#include "shell/programfolder.h"
#include "tests/support/dummymedia.h"
#include "tests/support/programfolderwithencoder.h"
#include "ui/skins/skinlibrary.h"
#include "ui/slides/slidegridview.h"
#include "ui/uiresources.h"
#include "ui/windows/mainformcontroller.h"
#include "ui/windows/widgetdesktop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

QElapsedTimer g_sinceStart;

long statusKb(const char *field = "VmRSS:")
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(strlen(field))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

long vmRssKb()
{
    return statusKb();
}

// How long the event loop goes unanswered: the longest gap between ticks of a 10 ms
// timer, from when this is made.
class StallWatch
{
public:
    StallWatch()
    {
        m_beat.setInterval(10);
        QObject::connect(&m_beat, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longestNs = std::max(m_longestNs, now - m_lastNs);
            m_lastNs = now;
        });
        m_clock.start();
        m_beat.start();
    }

    double elapsedMs() const { return double(m_clock.nsecsElapsed()) / 1e6; }
    double longestMs() const { return double(m_longestNs) / 1e6; }
    void stop() { m_beat.stop(); }

private:
    QElapsedTimer m_clock;
    QTimer m_beat;
    qint64 m_lastNs = 0;
    qint64 m_longestNs = 0;
};

// Reports the first paint of anything inside one window, then ends the loop.
class FirstPaintWatch : public QObject
{
public:
    explicit FirstPaintWatch(QWidget *window)
        : m_window(window) { qApp->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_seen && event->type() == QEvent::Paint) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && widget->window() == m_window) {
                m_seen = true;
                const double painted = g_sinceStart.nsecsElapsed() / 1e6;
                // The rest of this paint pass runs before the queued call.
                QTimer::singleShot(0, qApp, [painted] {
                    std::printf("painted %.2f flushed %.2f\n", painted, g_sinceStart.nsecsElapsed() / 1e6);
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                });
            }
        }
        return false;
    }

private:
    QWidget *m_window;
    bool m_seen = false;
};

int runStartup(int argc, char **argv, bool baseline)
{
    // main() of the program, from the application object to the first painted window.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanta Free Video Converter - version 5.55"));
    if (baseline) {
        QMainWindow window;
        window.resize(888, 600);
        FirstPaintWatch watch(&window);
        window.show();
        return app.exec();
    }
    InitUiResources();
    QTemporaryDir folder;
    SetProgramFolder(folder.path());
    WidgetDesktop desktop;
    ConfigStore inifile;
    inifile.setDesktop(&desktop);
    inifile.load();
    SkinLibrary::applyPosition(inifile.ReadInteger(ConfigKeys::UsedSkin));
    MainFormController controller(inifile, desktop);
    desktop.setOwner(&controller.form());
    controller.FormCreate();
    controller.form().centreOnScreen();
    FirstPaintWatch watch(&controller.form());
    controller.form().show();
    return app.exec();
}

struct StartFigures
{
    double toFirstPaint = 0; // from the process start, as the parent sees it
    double inProcess = 0;    // from main() to the first paint event
};

StartFigures medianStart(const QString &mode, int runs)
{
    std::vector<double> outside, inside;
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        QElapsedTimer clock;
        clock.start();
        child.start(QCoreApplication::applicationFilePath(), {mode});
        if (!child.waitForStarted() || !child.waitForReadyRead(20000))
            return {};
        const double seen = clock.nsecsElapsed() / 1e6;
        const QList<QByteArray> words = child.readAll().trimmed().split(' ');
        child.waitForFinished(20000);
        outside.push_back(seen);
        inside.push_back(words.value(1).toDouble());
    }
    return {median(outside), median(inside)};
}

int runLoad(int argc, char **argv, const QString &fakeEncoder)
{
    QApplication app(argc, argv);
    constexpr int kFiles = 1000;
    QTemporaryDir folder;
    UseProgramFolderWithEncoder(folder.path(), fakeEncoder);
    UseFakeProbeScript(folder);
    const QString clips = folder.filePath(QStringLiteral("clips"));
    for (int i = 0; i < kFiles; ++i)
        WriteDummyMedia(QStringLiteral("%1/holiday clip %2.mp4").arg(clips).arg(i, 4, 10, QLatin1Char('0')));

    ShownMainWindow window;
    MainFormController &controller = window.controller;
    const long emptyKb = vmRssKb();

    // Files given at once (on the command line, by a second copy, in a drop): added
    // in one loop, as they were, against fed to the intake's stepped timer, as they
    // are now; both in this run. The longest gap between ticks of a 10 ms timer from
    // the hand-over until every file is in and probed.
    const auto givenAtOnce = [&](const QString &name, bool oneLoop) {
        QStringList paths;
        for (int i = 0; i < kFiles; ++i) {
            paths << QStringLiteral("%1/%2/clip %3.mp4").arg(folder.path(), name).arg(i, 4, 10, QLatin1Char('0'));
            WriteDummyMedia(paths.last());
        }
        const StallWatch stalls;
        QTimer::singleShot(0, &controller, [&] {
            if (!oneLoop) {
                controller.addPaths(paths);
                return;
            }
            for (const QString &path : std::as_const(paths))
                controller.AddVideoFile(path);
        });
        RunUntil([&] { return !controller.intake().walking() && AllProbed(controller.engine().rows(), kFiles); });
        controller.Button6Click();
        return stalls.longestMs();
    };
    const double oneLoopStall = givenAtOnce(QStringLiteral("given-loop"), true);
    const double steppedStall = givenAtOnce(QStringLiteral("given-stepped"), false);
    std::printf("1,000 files given at once, longest event-loop stall: one loop %.1f ms, stepped %.1f ms"
                "   (target <= 100 ms)\n",
                oneLoopStall, steppedStall);

    // The stalls while the files go in.
    controller.intake().setPauseMs(0);
    controller.setFolderChooser([&clips](const QString &) { return clips; });
    StallWatch stalls;
    // Queued, so the walk runs inside the event loop as the menu click does.
    QTimer::singleShot(0, &controller, &MainFormController::Video1Click);
    RunUntil([&] { return !controller.intake().adding() && AllProbed(controller.engine().rows(), kFiles); });
    const double total = stalls.elapsedMs();
    stalls.stop();
    // Paint once more with every slide filled before reading the memory.
    controller.form().grid()->scrollToBottom();
    QTimer::singleShot(200, &app, &QCoreApplication::quit);
    app.exec();
    const long fullKb = vmRssKb();
    const long peakKb = statusKb("VmHWM:");
    const int rowsProbed = controller.engine().grid().rowCount();

    // "Empty Video List", then a moment for the view to let go of what it showed.
    QTimer::singleShot(0, &controller, &MainFormController::Button6Click);
    QTimer::singleShot(500, &app, &QCoreApplication::quit);
    app.exec();
    const long emptiedKb = vmRssKb();

    std::printf("rows added and probed          %d in %.0f ms\n", rowsProbed, total);
    std::printf("longest event-loop stall       %.1f ms   (target < 100 ms; timer interval 10 ms)\n",
                stalls.longestMs());
    std::printf("VmRSS, empty window            %.1f MB\n", emptyKb / 1024.0);
    std::printf("VmRSS, 1,000 slides            %.1f MB   (target < 150 MB; +%.1f MB for the slides)\n",
                fullKb / 1024.0, (fullKb - emptyKb) / 1024.0);
    std::printf("VmHWM, peak                    %.1f MB   (target <= 70 MB)\n", peakKb / 1024.0);
    std::printf("VmRSS, after Empty Video List  %.1f MB   (target within 15 MB of the empty window: %+.1f MB)\n",
                emptiedKb / 1024.0, (emptiedKb - emptyKb) / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    g_sinceStart.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("startup") || mode == QLatin1String("baseline")) {
        int one = 1;
        return runStartup(one, argv, mode == QLatin1String("baseline"));
    }

    QString fake;
    {
        // The start-up runs first, in children, before this process holds any window.
        QCoreApplication probeApp(argc, argv);
        // The build puts the fake encoder beside the tests.
        fake = argc > 1 ? QString::fromLocal8Bit(argv[1])
                        : QCoreApplication::applicationDirPath() + QStringLiteral("/../tests/fakeencoder/fake_encoder");
        constexpr int kRuns = 7;
        const StartFigures program = medianStart(QStringLiteral("startup"), kRuns);
        const StartFigures bare = medianStart(QStringLiteral("baseline"), kRuns);
        std::printf("start to first paint (median of %d): program %.1f ms (main() to paint %.1f ms), "
                    "bare QMainWindow %.1f ms (%.1f ms); ratio %.2f   (target < 300 ms)\n",
                    kRuns, program.toFirstPaint, program.inProcess, bare.toFirstPaint, bare.inProcess,
                    bare.toFirstPaint > 0 ? program.toFirstPaint / bare.toFirstPaint : 0.0);
    }
    if (fake.isEmpty() || !QFile::exists(fake)) {
        std::printf("no fake encoder: give its path as the argument\n");
        return 0;
    }
    int one = 1;
    return runLoad(one, argv, fake);
}
