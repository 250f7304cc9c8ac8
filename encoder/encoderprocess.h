#pragma once

#include "encoder/consolelineassembler.h"
#include "encoder/encoderend.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// Runs the encoder once per Launch, with standard output and standard error
// joined, and hands its console output over as assembled lines
// (ConsoleLineAssembler) on the main thread.
//
// Guarantees to the handlers:
//  - ended() comes exactly once per run that Launch() accepted, after every
//    lineRead() of that run, and is the last thing the runner does for the run:
//    a handler may delete the runner there (directly or with deleteLater); for
//    that order, a lineRead() handler runs no event loop of its own (no dialog,
//    no wait);
//  - a program that cannot be started ends its run the same way, later, with
//    EncoderEnd::How::NotStarted: callers have no second failure path;
//  - Kill() ends the child's whole process group (a wrapper script and the
//    encoder it started alike) and the run ends as EncoderEnd::How::Killed; a
//    child that died from any other signal ends as exited with 128 + the
//    signal number;
//  - destroying a runner whose child is still running leaves the child running
//    and emits nothing (this happens only at program exit).
class EncoderProcess : public QObject
{
    Q_OBJECT

public:
    enum class Priority {
        Normal,
        Idle
    };

    explicit EncoderProcess(QObject *parent = nullptr);
    ~EncoderProcess() override;

    void setProgram(const QString &program);
    void setArguments(const QStringList &arguments);
    void setWorkingDirectory(const QString &folder);
    // Idle: SCHED_IDLE and nice 19 in the child on Linux, the idle priority class on Windows.
    void setPriority(Priority priority);
    // On: the child is killed when this program ends, however it ends (a signal, a
    // crash), on Linux. Off by default: a probe may finish its picture alone.
    void setEndsWithProgram(bool on) { m_endsWithProgram = on; }

    QString program() const { return m_program; }
    QStringList arguments() const { return m_arguments; }
    QString workingDirectory() const { return m_workingDirectory; }
    Priority priority() const { return m_priority; }
    bool endsWithProgram() const { return m_endsWithProgram; }

    // Starts a run; ended() follows once, also when the program cannot be started.
    // False, with errorString() and no signal, only while a run is still going.
    bool Launch();
    // Ends the child and everything it started at once; the run then ends as
    // killed. Without a running child it only sets errorString().
    void Kill();
    // Ends the child's process group and waits for the child, at most msecs: for
    // the end of the program, when no event loop is left to see it go. No
    // ended() follows.
    void endNow(int msecs = 3000);
    bool isRunning() const { return m_running; }
    QString errorString() const { return m_errorString; }

    // The command as one display line: the program in double quotes, then the
    // arguments joined by single spaces; the arguments at pathIndexes (positions
    // in arguments) are put in double quotes, as file paths are shown.
    static QString displayLine(const QString &program, const QStringList &arguments,
                               const QList<qsizetype> &pathIndexes = {});
    QString displayLine(const QList<qsizetype> &pathIndexes = {}) const;

signals:
    // worthLogging: see ConsoleLineAssembler::Delivery.
    void lineRead(const QString &line, bool startsOnNewLine, bool worthLogging);
    void ended(const EncoderEnd &end);

private:
    void readOutput();
    void deliverPending();
    void processFinished();
    void finishRun();
    void endNotStarted(const QString &error);
    // Kills the child's process group, which it made its own before exec.
    void killGroup();
    QProcess *createProcess();

    QProcess *m_process = nullptr;
    ConsoleLineAssembler m_assembler;
    QString m_program;
    QStringList m_arguments;
    QString m_workingDirectory;
    Priority m_priority = Priority::Normal;
    bool m_endsWithProgram = false;
    QString m_errorString;
    bool m_running = false;
    bool m_killRequested = false;
    bool m_childEnded = false;
};
