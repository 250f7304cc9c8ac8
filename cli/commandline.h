#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

// The options of orvanta-convert. New options are added here; main() only dispatches.
class CommandLine
{
public:
    CommandLine();

    // False when the arguments (program name first) are not understood; errorText() says why.
    bool parse(const QStringList &arguments);
    QString errorText() const { return m_errorText; }
    QString helpText() const { return m_parser.helpText(); }

    // --help-all, which the standard help option brings along, shows the same help.
    bool helpRequested() const { return m_parser.isSet(m_help) || m_parser.isSet(QStringLiteral("help-all")); }
    bool versionRequested() const { return m_parser.isSet(m_version); }
    bool listFormatsRequested() const { return m_parser.isSet(m_listFormats); }
    bool listProfilesRequested() const { return m_parser.isSet(m_listProfiles); }
    bool anyActionRequested() const;

    // The values of a conversion, as typed; empty when the option is not given.
    QString profile() const { return m_parser.value(m_profile); }
    QString format() const { return m_parser.value(m_format); }
    QString output() const { return m_parser.value(m_output); }
    QString parallel() const { return m_parser.value(m_parallel); }
    QString encoder() const { return m_parser.value(m_encoder); }
    QString log() const { return m_parser.value(m_log); }
    bool keepPartialRequested() const { return m_parser.isSet(m_keepPartial); }
    bool keepTreeRequested() const { return m_parser.isSet(m_keepTree); }
    bool profileGiven() const { return m_parser.isSet(m_profile); }
    bool formatGiven() const { return m_parser.isSet(m_format); }
    bool outputGiven() const { return m_parser.isSet(m_output); }
    bool parallelGiven() const { return m_parser.isSet(m_parallel); }
    bool encoderGiven() const { return m_parser.isSet(m_encoder); }
    bool logGiven() const { return m_parser.isSet(m_log); }
    bool dryRunRequested() const { return m_parser.isSet(m_dryRun); }

    // Plans and their tasks, for batches that a cluster or GNU parallel runs.
    QString plan() const { return m_parser.value(m_plan); }
    QString run() const { return m_parser.value(m_run); }
    QString task() const { return m_parser.value(m_task); }
    QString tasks() const { return m_parser.value(m_tasks); }
    QString taskStride() const { return m_parser.value(m_taskStride); }
    QString status() const { return m_parser.value(m_status); }
    QString sbatch() const { return m_parser.value(m_sbatch); }
    QString parallelLines() const { return m_parser.value(m_parallelLines); }
    QString release() const { return m_parser.value(m_release); }
    QString tool() const { return m_parser.value(m_tool); }
    QString throttle() const { return m_parser.value(m_throttle); }
    bool planGiven() const { return m_parser.isSet(m_plan); }
    bool runGiven() const { return m_parser.isSet(m_run); }
    bool taskGiven() const { return m_parser.isSet(m_task); }
    bool tasksGiven() const { return m_parser.isSet(m_tasks); }
    bool taskStrideGiven() const { return m_parser.isSet(m_taskStride); }
    bool taskFromEnvRequested() const { return m_parser.isSet(m_taskFromEnv); }
    bool statusGiven() const { return m_parser.isSet(m_status); }
    bool pendingRequested() const { return m_parser.isSet(m_pending); }
    bool sbatchGiven() const { return m_parser.isSet(m_sbatch); }
    bool parallelLinesGiven() const { return m_parser.isSet(m_parallelLines); }
    bool releaseGiven() const { return m_parser.isSet(m_release); }
    bool toolGiven() const { return m_parser.isSet(m_tool); }
    bool throttleGiven() const { return m_parser.isSet(m_throttle); }
    // One of --run, --status, --sbatch, --parallel-lines or --release: a plan's
    // tasks are acted on, and no source is named.
    bool planActionRequested() const;
    // Segments: --no-segments converts every file in one piece; --segment-seconds
    // (hidden, for tests and trials) lowers the length from which a file is cut.
    bool noSegmentsRequested() const { return m_parser.isSet(m_noSegments); }
    QString segmentSeconds() const { return m_parser.value(m_segmentSeconds); }
    bool segmentSecondsGiven() const { return m_parser.isSet(m_segmentSeconds); }

    // The files and folders to convert.
    QStringList paths() const { return m_parser.positionalArguments(); }

private:
    // The first argument before "--" that the parser took for options although it
    // reads like a file name (-clip.mp4), or empty.
    QString fileNameTakenForOptions(const QStringList &arguments) const;

    QCommandLineParser m_parser;
    QCommandLineOption m_help;
    QCommandLineOption m_version;
    QCommandLineOption m_listFormats;
    QCommandLineOption m_listProfiles;
    QCommandLineOption m_profile;
    QCommandLineOption m_format;
    QCommandLineOption m_output;
    QCommandLineOption m_parallel;
    QCommandLineOption m_encoder;
    QCommandLineOption m_log;
    QCommandLineOption m_dryRun;
    QCommandLineOption m_keepPartial;
    QCommandLineOption m_keepTree;
    // Plans and their tasks.
    QCommandLineOption m_plan;
    QCommandLineOption m_run;
    QCommandLineOption m_task;
    QCommandLineOption m_tasks;
    QCommandLineOption m_taskStride;
    QCommandLineOption m_taskFromEnv;
    QCommandLineOption m_status;
    QCommandLineOption m_pending;
    QCommandLineOption m_sbatch;
    QCommandLineOption m_parallelLines;
    QCommandLineOption m_release;
    QCommandLineOption m_tool;
    QCommandLineOption m_throttle;
    QCommandLineOption m_noSegments;
    QCommandLineOption m_segmentSeconds;
    QString m_errorText;
};
