#pragma once

#include "encoder/consolelineassembler.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// Runs the encoder once per Launch, with standard output and standard error
// joined, and hands its console output over as assembled lines
// (ConsoleLineAssembler) on the main thread.
//
// Guarantees to the handlers:
//  - terminated() comes exactly once per launched run, after every lineRead()
//    of that run, and is the last thing the runner does for the run: a handler
//    may delete the runner there (directly or with deleteLater); for that order,
//    a lineRead() handler runs no event loop of its own (no dialog, no wait);
//  - a child ended by Kill() reports exit code 0; a child that died from any
//    other signal reports 128 + the signal number (as a shell does), so a crash
//    can never look like success;
//  - a failed Launch() returns false, sets errorString() and emits nothing;
//  - destroying a runner whose child is still running leaves the child running
//    and emits nothing (this happens only at program exit).
class EncoderProcess : public QObject
{
    Q_OBJECT

public:
    enum class Priority { Normal, Idle };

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

    // Starts the child. False, with errorString(), when a run is still going or
    // the program cannot be started; no signal follows a failed Launch.
    bool Launch();
    // Ends the child at once; the run then ends through terminated(0).
    // Without a running child it only sets errorString().
    void Kill();
    // Ends the child and waits for it, at most msecs: for the end of the program,
    // when no event loop is left to see it go. No terminated() follows.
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
    void terminated(int exitCode);

private:
    void readOutput();
    void deliverPending();
    void processFinished();
    void finishRun();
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
