#include "encoder/encoderprocess.h"

#include "shell/systemfilename.h"

#include <QPointer>

#if defined(Q_OS_UNIX)
#include <csignal>
#endif
#if defined(Q_OS_LINUX)
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <qt_windows.h>
#endif

EncoderProcess::EncoderProcess(QObject *parent)
    : QObject(parent)
{
}

EncoderProcess::~EncoderProcess()
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    // Deleting a running QProcess kills its child. An encoder still running at
    // program exit is left to finish its file, so the QProcess is let go
    // instead: it keeps draining (and discarding) the pipe so the child never
    // blocks on it, and deletes itself once the child has ended. When the
    // program exits first, the pipe closes and the encoder carries on alone.
    disconnect(m_process, nullptr, this, nullptr);
    m_process->closeReadChannel(QProcess::StandardOutput);
    m_process->setParent(nullptr);
    connect(m_process, &QProcess::finished, m_process, &QObject::deleteLater);
    m_process = nullptr;
}

void EncoderProcess::setProgram(const QString &program)
{
    m_program = program;
}

void EncoderProcess::setArguments(const QStringList &arguments)
{
    m_arguments = arguments;
}

void EncoderProcess::setWorkingDirectory(const QString &folder)
{
    m_workingDirectory = folder;
}

void EncoderProcess::setPriority(Priority priority)
{
    m_priority = priority;
}

QProcess *EncoderProcess::createProcess()
{
    auto *process = new QProcess(this);
    process->setProcessChannelMode(QProcess::MergedChannels);
    connect(process, &QProcess::readyReadStandardOutput, this, &EncoderProcess::readOutput);
    connect(process, &QProcess::finished, this, &EncoderProcess::processFinished);
    return process;
}

bool EncoderProcess::Launch()
{
    if (m_running) {
        m_errorString = QStringLiteral("Cannot perform this operation when process is running");
        return false;
    }
    if (!m_process)
        m_process = createProcess();
    m_assembler.reset();
    m_killRequested = false;
    m_childEnded = false;
    m_errorString.clear();

    m_running = true;

    // A file name that Qt cannot pass on as it is reaches the encoder through a link.
    QStringList arguments;
    for (const QString &argument : std::as_const(m_arguments)) {
        const std::optional<QString> passed = SystemFileName::argumentFor(argument);
        if (!passed) {
            endNotStarted(QStringLiteral("The file name cannot be passed to the encoder: ")
                          + SystemFileName::forDisplay(argument));
            return true;
        }
        arguments << *passed;
    }
    m_process->setProgram(m_program);
    m_process->setArguments(arguments);
    m_process->setWorkingDirectory(m_workingDirectory);
#if defined(Q_OS_LINUX)
    // Runs in the child between fork and exec: plain system calls only. A process
    // group of its own keeps a terminal's Ctrl+C away from the encoder, so the
    // program alone decides which runs to stop and reports them as stopped.
    const bool idle = m_priority == Priority::Idle;
    const bool endsWithProgram = m_endsWithProgram;
    const pid_t program = getpid();
    m_process->setChildProcessModifier([idle, endsWithProgram, program] {
        setpgid(0, 0);
        if (endsWithProgram) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // A program that died before the request above sends no signal any more.
            if (getppid() != program)
                _exit(127);
        }
        if (idle) {
            sched_param param{};
            param.sched_priority = 0;
            sched_setscheduler(0, SCHED_IDLE, &param);
            setpriority(PRIO_PROCESS, 0, 19);
        }
    });
#elif defined(Q_OS_WIN)
    const bool idle = m_priority == Priority::Idle;
    m_process->setCreateProcessArgumentsModifier([idle](QProcess::CreateProcessArguments *args) {
        args->flags |= CREATE_NO_WINDOW;
        if (idle)
            args->flags |= IDLE_PRIORITY_CLASS;
    });
#endif

    m_process->start(QIODevice::ReadWrite);
    // Only waits for the child to be created (exec done or failed), which is
    // what tells the caller whether the encoder could be started at all.
    if (!m_process->waitForStarted(-1)) {
        QString error = m_process->errorString();
        if (error.isEmpty())
            error = QStringLiteral("The encoder could not be started: ") + m_program;
        endNotStarted(error);
    }
    return true;
}

void EncoderProcess::endNotStarted(const QString &error)
{
    m_errorString = error;
    m_childEnded = true;
    // Later, as a run that started would end: the caller may still be setting up.
    QMetaObject::invokeMethod(
        this,
        [this, error] {
            m_running = false;
            emit ended(EncoderEnd::notStarted(error));
        },
        Qt::QueuedConnection);
}

void EncoderProcess::Kill()
{
    if (!m_running || m_childEnded) {
        m_errorString = QStringLiteral("Process is not running");
        return;
    }
    m_killRequested = true;
    killGroup();
}

void EncoderProcess::killGroup()
{
#if defined(Q_OS_UNIX)
    // The child leads a group of its own (see Launch) and is not reaped before
    // QProcess reports its end, so the group's id cannot belong to anyone else yet.
    const qint64 pid = m_process->processId();
    if (pid > 0 && ::kill(-pid_t(pid), SIGKILL) == 0)
        return;
#endif
    m_process->kill();
}

void EncoderProcess::endNow(int msecs)
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    disconnect(m_process, nullptr, this, nullptr);
    killGroup();
    m_process->waitForFinished(msecs);
    m_childEnded = true;
}

void EncoderProcess::readOutput()
{
    m_assembler.append(m_process->readAllStandardOutput());
    deliverPending();
}

void EncoderProcess::deliverPending()
{
    const QPointer<EncoderProcess> alive(this);
    while (m_assembler.hasPending()) {
        const ConsoleLineAssembler::Deliveries deliveries = m_assembler.assembleNextChunk();
        for (const ConsoleLineAssembler::Delivery &delivery : deliveries) {
            emit lineRead(delivery.line, delivery.startsOnNewLine, delivery.worthLogging);
            if (!alive)
                return;
        }
    }
}

void EncoderProcess::processFinished()
{
    m_childEnded = true;
    // Finished off the QProcess's own call chain, so that a terminated()
    // handler may delete this runner (and the QProcess with it) right away.
    QMetaObject::invokeMethod(this, &EncoderProcess::finishRun, Qt::QueuedConnection);
}

void EncoderProcess::finishRun()
{
    if (!m_running || !m_childEnded)
        return;
    // QProcess reads what the child left in the pipe before it reports the
    // end; anything still unread is taken here, then the unfinished line.
    m_assembler.append(m_process->readAllStandardOutput());
    const QPointer<EncoderProcess> alive(this);
    ConsoleLineAssembler::Deliveries deliveries;
    while (m_assembler.hasPending()) {
        deliveries = m_assembler.assembleNextChunk();
        for (const ConsoleLineAssembler::Delivery &delivery : deliveries) {
            emit lineRead(delivery.line, delivery.startsOnNewLine, delivery.worthLogging);
            if (!alive)
                return;
        }
    }
    deliveries = m_assembler.finish();
    for (const ConsoleLineAssembler::Delivery &delivery : deliveries) {
        emit lineRead(delivery.line, delivery.startsOnNewLine, delivery.worthLogging);
        if (!alive)
            return;
    }

    int exitCode = m_process->exitCode();
    const bool crashed = m_process->exitStatus() == QProcess::CrashExit;
    m_running = false;
    // A kill of ours is a stop, whether or not the child got to end first.
    if (m_killRequested) {
        emit ended(EncoderEnd::killed());
        return;
    }
    if (crashed) {
        // Any other death by signal is a failure, reported the way a shell does.
#if defined(Q_OS_WIN)
        exitCode = exitCode != 0 ? exitCode : 1;
#else
        exitCode = 128 + exitCode;
#endif
    }
    emit ended(EncoderEnd::exited(exitCode));
}

QString EncoderProcess::displayLine(const QString &program, const QStringList &arguments,
                                    const QList<qsizetype> &pathIndexes)
{
    const QChar quote(u'"');
    QString line = quote + program + quote;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        line += u' ';
        if (pathIndexes.contains(i))
            line += quote + arguments.at(i) + quote;
        else
            line += arguments.at(i);
    }
    return line;
}

QString EncoderProcess::displayLine(const QList<qsizetype> &pathIndexes) const
{
    return displayLine(m_program, m_arguments, pathIndexes);
}
