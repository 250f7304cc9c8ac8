#include "cli/conversionrun.h"

#include "cli/batchconverter.h"
#include "cli/consoledesktop.h"
#include "cli/consoleoutput.h"
#include "cli/conversionrequest.h"
#include "cli/liveprogressprinter.h"
#include "cli/plainprogressprinter.h"
#include "cli/reportlines.h"
#include "encoder/encoderlocation.h"
#include "engine/conversionengine.h"
#include "engine/outputreservations.h"
#include "integration/bus/keepawakewhileconverting.h"
#include "integration/bus/sleepinhibitor.h"
#include "shell/buildsettings.h"
#include "shell/interruptwatcher.h"
#include "shell/log.h"

#include <QCoreApplication>
#include <QTimer>
#include <csignal>
#include <memory>
#include <unistd.h>

namespace {

void startLog(const QString &logFile)
{
    if (logFile.isEmpty())
        return;
    SetLogFilePath(logFile);
    // A file named by the user may hold more than our log: lines are added, never replaced.
    LogFreshStart = false;
    LogEnabled = true;
    WriteLog(QStringLiteral("Inf - orvanta-convert ") + ProgramVersion + QStringLiteral(" started: ")
             + QCoreApplication::arguments().join(QLatin1Char(' ')));
    LogEncoderPresence();
}

bool liveTerminal()
{
    return ::isatty(STDOUT_FILENO) && qgetenv("TERM") != "dumb";
}
}

bool PrepareRun(const ConversionRequest &request)
{
    // A reader that goes away (a pipe into head) makes our writes fail instead of ending
    // the program with its encoders still running.
    std::signal(SIGPIPE, SIG_IGN);
    SetEncoderPathOverride(request.encoderPath);
    startLog(request.logFile);

    // Every file would fail one after the other for the same reason: say it once instead.
    if (const QString problem = OutputReservations::folderProblem(request.outputFolder); !problem.isEmpty()) {
        WriteToStderr(QStringLiteral("orvanta-convert: %1.\n").arg(PrintableText(problem)));
        WriteLog(QStringLiteral("Err - ") + problem);
        return false;
    }
    return true;
}

int RunConversion(const ConversionRequest &request, const std::function<void(const BatchConverter &)> &ended)
{
    if (!PrepareRun(request))
        return UnusableOutputFolderExit;

    ConsoleDesktop desktop;
    ConversionEngine engine(desktop);
    BatchConverter batch(engine, desktop, request);
    SleepInhibitor inhibitor(QStringLiteral("orvanta-convert"));
    KeepAwakeWhileConverting keepAwake(engine.rows(), inhibitor);
    std::unique_ptr<ProgressPrinter> printer;
    if (liveTerminal())
        printer = std::make_unique<LiveProgressPrinter>(batch, engine);
    else
        printer = std::make_unique<PlainProgressPrinter>(batch);

    InterruptWatcher watcher;
    QObject::connect(&watcher, &InterruptWatcher::interrupted, &batch, &BatchConverter::interrupt);
    QObject::connect(&batch, &BatchConverter::finished, &batch, [&] {
        printer->clear();
        if (ended)
            ended(batch);
        // Ctrl+C during the walk found nothing yet: it is no finding of the walk's.
        if (batch.files().empty() && !batch.interrupted())
            desktop.showMessage(NothingFoundMessage());
        WriteToStdout(SummaryText(batch.files(), request.logFile.isEmpty()).toUtf8());
        QCoreApplication::exit(batch.exitCode());
    });
    QTimer::singleShot(0, &batch, &BatchConverter::start);
    const int status = QCoreApplication::exec();
    WriteLog(QStringLiteral("Inf - orvanta-convert ended with status ") + QString::number(status));
    return status;
}
