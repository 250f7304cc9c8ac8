/*
 * A non-blocking pipe links the signal handler to the event loop: onSignal puts in one byte per
 * signal, and the notifier has readPipe emit each.
 */
#include "shell/interruptwatcher.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr int WatchedSignals[] = {SIGINT, SIGTERM, SIGHUP};

// At file level because a handler is given no object; -1 while no watcher holds a pipe.
volatile sig_atomic_t writeEnd = -1;
struct sigaction previous[std::size(WatchedSignals)];

void onSignal(int signalNumber)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full pipe loses the byte, which is harmless: one is enough to act on.
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
    errno = savedErrno;
}
}

InterruptWatcher::InterruptWatcher(QObject *parent)
    : QObject(parent)
{
    int ends[2];
    // Close-on-exec: an encoder started later must not hold the pipe open.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_readEnd = ends[0];
    // Set before the handlers are installed, so onSignal finds an open pipe.
    writeEnd = ends[1];
    m_notifier = new QSocketNotifier(m_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &InterruptWatcher::readPipe);

    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(WatchedSignals); ++i)
        ::sigaction(WatchedSignals[i], &action, &previous[i]);
}

InterruptWatcher::~InterruptWatcher()
{
    if (!m_notifier)
        return;
    // Handlers go back before the pipe closes, or a late signal would write to a closed or reused
    // descriptor.
    for (size_t i = 0; i < std::size(WatchedSignals); ++i)
        ::sigaction(WatchedSignals[i], &previous[i], nullptr);
    delete m_notifier;
    ::close(m_readEnd);
    ::close(writeEnd);
    writeEnd = -1;
}

void InterruptWatcher::readPipe()
{
    unsigned char bytes[16];
    // A failed read gives -1, so the loop emits nothing.
    const ssize_t count = ::read(m_readEnd, bytes, sizeof bytes);
    for (ssize_t i = 0; i < count; ++i)
        emit interrupted(bytes[i]);
}
