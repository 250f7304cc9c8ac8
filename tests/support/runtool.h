#pragma once

#include <QByteArray>
#include <QEventLoop>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

// A tool run to its end, with what it printed.
struct ToolRun
{
    int exitCode = -1; // -1 when it did not start, crashed or ran out of time
    QByteArray out;
    QByteArray err;
};

// Runs a tool to its end while the event loop goes on, so that an engine under
// test keeps converting meanwhile. A tool still running after timeoutMs is killed.
inline ToolRun RunTool(const QString &program, const QStringList &arguments, int timeoutMs = 50 * 1000,
                       const QString &workingFolder = {})
{
    QProcess process;
    ToolRun run;
    process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return run;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}
