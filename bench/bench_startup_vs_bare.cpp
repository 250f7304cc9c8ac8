// Start-up of the program against a bare Qt Widgets window, as a user meets it: a
// real X server (Xvfb) with a window manager (openbox), the time from starting the
// process to its first window mapped by the window manager. The two alternate,
// pair after pair; medians are printed with their ratio. Beside it: the processor
// time the process had used by then, and its memory once it has settled.
// Target: program / bare window at most 1.3.
//
// Usage: bench_startup_vs_bare [rounds=11] [program=<build>/bin/OrvantaConverter ...]
//        bench_startup_vs_bare bare       the bare window (what the driver starts)
// Given several programs (builds to compare), every round starts each of them and the
// bare window in turn.
//
// The program runs from its build folder, as a user would start it, with the
// settings file it finds there.
#include "bench/median.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <signal.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

int runBare(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(888, 600);
    window.show();
    return app.exec();
}

// Processor time of the threads of a running process, in milliseconds: threads that
// have ended by then are not in it, so it is a lower bound.
double processorMs(qint64 pid)
{
    double total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (stat.open(QIODevice::ReadOnly))
            total += stat.readAll().split(' ').value(0).toDouble() / 1e6;
    }
    return total;
}

double residentMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// A private X server with a window manager, for as long as this object lives.
class PrivateXServer
{
public:
    ~PrivateXServer()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
        for (QProcess *process : {&m_windowManager, &m_server}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                process->waitForFinished(5000);
            }
        }
    }

    bool start()
    {
        for (int number = 90; number < 140 && !m_connection; ++number) {
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))
                || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                continue;
            m_name = QStringLiteral(":%1").arg(number);
            m_server.start(QStringLiteral("Xvfb"), {m_name, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
            if (!m_server.waitForStarted(5000))
                return false;
            for (int wait = 0; wait < 100 && m_server.state() == QProcess::Running; ++wait) {
                xcb_connection_t *connection = xcb_connect(m_name.toLocal8Bit().constData(), nullptr);
                if (!xcb_connection_has_error(connection)) {
                    m_connection = connection;
                    break;
                }
                xcb_disconnect(connection);
                QThread::msleep(50);
            }
        }
        if (!m_connection)
            return false;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_name);
        m_windowManager.setProcessEnvironment(environment);
        m_windowManager.setStandardOutputFile(QProcess::nullDevice());
        m_windowManager.setStandardErrorFile(QProcess::nullDevice());
        m_windowManager.start(QStringLiteral("openbox"), {});
        if (!m_windowManager.waitForStarted(5000))
            return false;
        // The window manager is ready once it has announced itself on the root window.
        const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
        for (int wait = 0; wait < 200; ++wait) {
            xcb_get_property_reply_t *reply = xcb_get_property_reply(
                m_connection, xcb_get_property(m_connection, 0, m_root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
            const bool ready = reply && xcb_get_property_value_length(reply) > 0;
            free(reply);
            if (ready)
                return watchRoot();
            QThread::msleep(50);
        }
        return false;
    }

    QString name() const { return m_name; }
    QString runtimeFolder() const { return m_runtime.path(); }

    // Drops the events seen so far.
    void drain()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
            free(event);
    }

    // Waits for the next top-level window the window manager maps; false on timeout.
    bool waitForMappedWindow(int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        pollfd watched{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        for (;;) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                bool mapped = false;
                if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                    const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(event);
                    // Menus and tool tips map themselves; a window of the window
                    // manager (the frame of a client) maps once the client is shown.
                    mapped = map->event == m_root && !map->override_redirect;
                }
                free(event);
                if (mapped)
                    return true;
            }
            const int left = timeoutMs - int(clock.elapsed());
            if (left <= 0 || xcb_connection_has_error(m_connection))
                return false;
            poll(&watched, 1, left);
        }
    }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return result;
    }

    bool watchRoot()
    {
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
        return true;
    }

    QTemporaryDir m_runtime;
    QProcess m_server;
    QProcess m_windowManager;
    QString m_name;
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
};

struct Start
{
    double mappedMs = -1;
    double processorMs = 0;
    double residentMb = 0;
};

Start startOnce(PrivateXServer &display, const QString &program, const QStringList &arguments)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // A folder of its own for the single-instance lock: a copy of the program that
    // runs elsewhere on this machine would otherwise turn this one away.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), display.runtimeFolder());
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(QFileInfo(program).absolutePath());
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
    display.drain();

    Start start;
    QElapsedTimer clock;
    clock.start();
    child.start(program, arguments);
    if (!child.waitForStarted(10000))
        return start;
    if (display.waitForMappedWindow(20000)) {
        start.mappedMs = double(clock.nsecsElapsed()) / 1e6;
        start.processorMs = processorMs(child.processId());
        // The window paints and the event loop goes idle before the memory is read.
        QThread::msleep(1500);
        start.residentMb = residentMb(child.processId());
    }
    child.kill();
    child.waitForFinished(10000);
    return start;
}

} // namespace

int main(int argc, char **argv)
{
    // Rounds are printed as they end, also into a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc > 1 && qstrcmp(argv[1], "bare") == 0) {
        int one = 1;
        return runBare(one, argv);
    }
    QCoreApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(1, atoi(argv[1])) : 11;
    // Builds to compare side by side, each against the same bare window.
    QStringList programs;
    for (int i = 2; i < argc; ++i)
        programs << QString::fromLocal8Bit(argv[i]);
    if (programs.isEmpty())
        programs << QStringLiteral(PROGRAM_DIR "/OrvantaConverter");
    for (const QString &program : programs) {
        if (!QFileInfo(program).isExecutable()) {
            std::printf("no program at %s\n", qPrintable(program));
            return 1;
        }
    }
    PrivateXServer display;
    if (!display.start()) {
        std::printf("cannot start Xvfb with openbox (packages xvfb and openbox); nothing measured\n");
        return 0;
    }

    const QString bare = QCoreApplication::applicationFilePath();
    // Index 0 is the bare window, then the programs in the order given.
    QList<QPair<QString, QStringList>> starters{{bare, {QStringLiteral("bare")}}};
    for (const QString &program : programs)
        starters.append({program, {}});
    const qsizetype count = starters.size();
    std::vector<std::vector<double>> mappedMs(count), cpuMs(count), memoryMb(count);
    // One start of each first, unmeasured: the first start reads the libraries from disk.
    for (const auto &[program, arguments] : starters)
        startOnce(display, program, arguments);
    for (int pair = 0; pair < pairs; ++pair) {
        std::vector<Start> starts(count);
        // The order turns each round, so a change in the machine's load falls on each in turn.
        for (qsizetype step = 0; step < count; ++step) {
            const qsizetype which = (step + pair) % count;
            starts[which] = startOnce(display, starters[which].first, starters[which].second);
            if (starts[which].mappedMs < 0) {
                std::fprintf(stderr, "round %d: %s mapped no window within 20 s\n", pair + 1,
                             qPrintable(starters[which].first));
                return 1;
            }
        }
        std::printf("round %2d:", pair + 1);
        for (qsizetype which = 0; which < count; ++which) {
            std::printf(" %s %6.1f ms (processor %6.1f ms)", which == 0 ? "bare" : "program", starts[which].mappedMs,
                        starts[which].processorMs);
            mappedMs[which].push_back(starts[which].mappedMs);
            cpuMs[which].push_back(starts[which].processorMs);
            memoryMb[which].push_back(starts[which].residentMb);
        }
        std::printf("\n");
    }
    std::printf("\nmedians of %d rounds, process start to window mapped:\n", pairs);
    std::printf("  bare     %6.1f ms, processor %6.1f ms, idle memory %.1f MB\n", median(mappedMs[0]),
                median(cpuMs[0]), median(memoryMb[0]));
    for (qsizetype which = 1; which < count; ++which) {
        std::printf("  program  %6.1f ms, processor %6.1f ms, idle memory %.1f MB  %s\n", median(mappedMs[which]),
                    median(cpuMs[which]), median(memoryMb[which]), qPrintable(starters[which].first));
        std::printf("  ratio    %.2f (target <= 1.3), processor %.2f, memory %.2f\n",
                    median(mappedMs[which]) / median(mappedMs[0]), median(cpuMs[which]) / median(cpuMs[0]),
                    median(memoryMb[which]) / median(memoryMb[0]));
    }
    return 0;
}
