/*
 * Declares the command-line options and judges whether the typed arguments fit together, without
 * looking at the catalogue or at what a value means. The constructor builds the options and
 * registers them with one QCommandLineParser, which holds the result of parsing. parse() has to
 * run before the getters of the class, since they read that parser. When the parser refuses the
 * arguments, parse() asks fileNameTakenForOptions() whether a file name beginning with a dash may
 * be the cause. Values stay text here; ResolveRequest() turns those of a conversion into numbers
 * and paths.
 */
#include "cli/commandline.h"

#include <QFileInfo>
#include <algorithm>

// The parser registers the help and version options itself and hands them back, so m_parser must
// stay declared before them: members are initialised in the order of their declaration. The other
// options are only built in this list and are registered in the body. An option with a third text,
// the value name, takes a value; one without it is a plain switch. fileNameTakenForOptions()
// relies on that difference too.
CommandLine::CommandLine()
    : m_help(m_parser.addHelpOption())
    , m_version(m_parser.addVersionOption())
    , m_listFormats(QStringLiteral("list-formats"),
                    QStringLiteral("Print the output formats in chooser order, one a line: "
                                   "FormatID, label and default ProfileID, tab-separated."))
    , m_listProfiles(QStringLiteral("list-profiles"),
                     QStringLiteral("Print the conversion profiles in table order, one a line: "
                                    "ProfileID, FormatID, name, encoder arguments and extension, "
                                    "tab-separated."))
    , m_profile(QStringLiteral("profile"),
                QStringLiteral("Convert with this profile: its ProfileID or its name as --list-profiles "
                               "prints it, in any letter case."),
                QStringLiteral("PROFILE"))
    , m_format(QStringLiteral("format"),
               QStringLiteral("Convert with the default profile of this format: its FormatID or its "
                              "label as --list-formats prints it (mp4, MP3), in any letter case."),
               QStringLiteral("FORMAT"))
    , m_output(QStringLiteral("output"),
               QStringLiteral("Write the converted files into this folder "
                              "(default: \"Converted Videos\" in the current folder)."),
               QStringLiteral("DIR"))
    , m_parallel(QStringLiteral("parallel"),
                 QStringLiteral("Run up to N conversions at a time, 1 to 4 (default: 1)."),
                 QStringLiteral("N"))
    , m_encoder(QStringLiteral("encoder"),
                QStringLiteral("Use this ffmpeg program (default: files/ffmpeg beside this program)."),
                QStringLiteral("PATH"))
    , m_log(QStringLiteral("log"),
            QStringLiteral("Append the diagnostic log, with the encoder's output, to FILE."),
            QStringLiteral("FILE"))
    , m_dryRun(QStringLiteral("dry-run"),
               QStringLiteral("Convert nothing: print the encoder command of each file, one shell-quoted "
                              "line each, for a runner such as GNU parallel. The output folder is created, "
                              "with an empty placeholder file for each line's output, which reserves the "
                              "name; a line's encoder writes in a private folder beside it, and the output "
                              "takes the name only when the encoder ended well. A line whose output is "
                              "there already says \"already done\" and ends with 0."))
    , m_keepPartial(QStringLiteral("keep-partial"),
                    QStringLiteral("Keep the unfinished output of a conversion that failed or was "
                                   "stopped (by default it is deleted)."))
    , m_keepTree(QStringLiteral("keep-tree"),
                 QStringLiteral("Mirror the subfolders of each folder given under the output folder: "
                                "a/b/clip.avi of a folder goes to a/b/clip.mp4 there (by default every "
                                "output goes straight into the output folder)."))
    , m_plan(QStringLiteral("plan"),
             QStringLiteral("Convert nothing: write the plan of the batch to PLAN, one task a file with its "
                            "source, profile and reserved output name, for --run on any host."),
             QStringLiteral("PLAN"))
    , m_run(QStringLiteral("run"),
            QStringLiteral("Convert tasks of PLAN (--task, --tasks, --task-from-env): a task whose output is "
                           "there says \"already done\" (0), one another process converts now ends with 3, "
                           "one that fails with 1."),
            QStringLiteral("PLAN"))
    , m_task(QStringLiteral("task"), QStringLiteral("With --run: the task of this number (from 1)."),
             QStringLiteral("N"))
    , m_tasks(QStringLiteral("tasks"),
              QStringLiteral("With --run: the tasks of a list such as 1-7,9,12-30."), QStringLiteral("LIST"))
    , m_taskStride(QStringLiteral("task-stride"),
                   QStringLiteral("With --task-from-env: each array task converts a slice of N tasks "
                                  "(default: 1)."),
                   QStringLiteral("N"))
    , m_taskFromEnv(QStringLiteral("task-from-env"),
                    QStringLiteral("With --run: SLURM_ARRAY_TASK_ID K picks the K-th slice of the tasks "
                                   "(of --tasks, else of the plan)."))
    , m_status(QStringLiteral("status"),
               QStringLiteral("Print how many tasks of PLAN are done, running, failed and pending."),
               QStringLiteral("PLAN"))
    , m_pending(QStringLiteral("pending"),
                QStringLiteral("With --status: print the numbers of the tasks still to do, as 1-7,9,12-30."))
    , m_sbatch(QStringLiteral("sbatch"),
               QStringLiteral("Print a Slurm job script that converts the tasks of PLAN still to do, as a "
                              "job array over slices of tasks; submitting it again finishes what is left."),
               QStringLiteral("PLAN"))
    , m_parallelLines(QStringLiteral("parallel-lines"),
                      QStringLiteral("Print one command a task of PLAN for GNU parallel "
                                     "(--joblog and --resume-failed work with them)."),
                      QStringLiteral("PLAN"))
    , m_release(QStringLiteral("release"),
                QStringLiteral("Remove the empty placeholders of the tasks of PLAN that are not done nor "
                               "running, or those of the dry runs into FOLDER whose lines did not fill them."),
                QStringLiteral("PLAN|FOLDER"))
    , m_tool(QStringLiteral("tool"),
             QStringLiteral("With --sbatch and --parallel-lines: call orvanta-convert at PATH (default: "
                            "this program's own path)."),
             QStringLiteral("PATH"))
    , m_throttle(QStringLiteral("throttle"),
                 QStringLiteral("With --sbatch: let at most N array tasks run at once."), QStringLiteral("N"))
    , m_noSegments(QStringLiteral("no-segments"),
                   QStringLiteral("Convert each file in one encoder run. By default a file of two minutes or "
                                  "more is cut into segments that are converted at once on the free processors "
                                  "and joined, where the profile allows it; a run that was ended goes on from "
                                  "the segments it finished."))
    , m_segmentSeconds(QStringLiteral("segment-seconds"),
                       QStringLiteral("Cut files of at least SECONDS into segments."), QStringLiteral("SECONDS"))
{
    // The flag has to be set before addOption(), because the parser keeps its own copy of the
    // option. The option is still parsed as usual, only the help leaves it out.
    m_segmentSeconds.setFlags(QCommandLineOption::HiddenFromHelp);
    m_parser.setApplicationDescription(
        QStringLiteral("Orvanta Free Video Converter on the command line.\n"
                       "Converts each file, and the video and audio files of each folder, "
                       "with one profile.\n"
                       "Exit status: 0 every file done, 1 a file failed or was skipped or "
                       "nothing was converted, 2 wrong usage or an output folder that cannot "
                       "be written, 3 a task another process converts right now, 130 interrupted."));
    // The help lists options in the order they are added. A new option needs its member, its place
    // here and its place in the list of fileNameTakenForOptions(); without being added, the parser
    // would refuse it as unknown.
    m_parser.addOption(m_listFormats);
    m_parser.addOption(m_listProfiles);
    m_parser.addOption(m_profile);
    m_parser.addOption(m_format);
    m_parser.addOption(m_output);
    m_parser.addOption(m_parallel);
    m_parser.addOption(m_encoder);
    m_parser.addOption(m_log);
    m_parser.addOption(m_dryRun);
    m_parser.addOption(m_keepPartial);
    m_parser.addOption(m_keepTree);
    // The braces copy the options into a temporary list, which costs little because
    // QCommandLineOption shares its data, and the parser stores a copy anyway.
    for (const QCommandLineOption &option : {m_plan, m_run, m_task, m_tasks, m_taskStride, m_taskFromEnv, m_status,
                                             m_pending, m_sbatch, m_parallelLines, m_release, m_tool, m_throttle})
        m_parser.addOption(option);
    m_parser.addOption(m_noSegments);
    m_parser.addOption(m_segmentSeconds);
    // This only describes the paths in the help. The parser does not demand any, so a run without
    // a path passes parse() and is refused later by ResolveRequest().
    m_parser.addPositionalArgument(QStringLiteral("PATH"),
                                   QStringLiteral("A file, or a folder to walk for video and audio files."),
                                   QStringLiteral("PATH..."));
}

// Uses the parser's parse() and not process(), which would print and end the program by itself on
// an error or on --help. Here the caller gets false and errorText() and chooses the output and the
// exit status. The text is cleared first, so after a successful call it is empty even if an
// earlier one failed.
bool CommandLine::parse(const QStringList &arguments)
{
    m_errorText.clear();
    if (!m_parser.parse(arguments)) {
        m_errorText = m_parser.errorText();
        // The parser reads -clip.mp4 as a bundle of one-letter options, so its own message speaks
        // of letters such as c and l and not of a file. The hint is added after that message, and
        // only when an argument looks like a file name.
        const QString fileName = fileNameTakenForOptions(arguments);
        if (!fileName.isEmpty())
            m_errorText += QStringLiteral("\nIf '%1' is a file, put -- before the file names: "
                                          "orvanta-convert [options] -- %1")
                               .arg(fileName);
        return false;
    }
    // A listing prints the catalogue and converts nothing, so a path beside it is a mistake.
    const QStringList stray = m_parser.positionalArguments();
    // The plan actions take their sources from PLAN, so a path beside them is refused as well.
    // --plan is not among them, since it needs paths to write the plan from. Help counts too:
    // "--help clip.mp4" ends with "Unexpected argument 'clip.mp4'.". Only the first stray path is
    // named.
    if ((anyActionRequested() || planActionRequested()) && !stray.isEmpty()) {
        m_errorText = QStringLiteral("Unexpected argument '%1'.").arg(stray.first());
        return false;
    }
    return true;
}

// Covers the options that ask for information and not for work on files. Actions on a plan are
// kept apart in planActionRequested(), and parse() joins the two tests to refuse paths. An option
// added here therefore stops accepting paths beside it.
bool CommandLine::anyActionRequested() const
{
    return helpRequested() || versionRequested() || listFormatsRequested()
           || listProfilesRequested();
}

// Options that only refine an action, such as --task, --tasks and --pending, do not count by
// themselves. The answer is also true when several actions are given at once, so telling them
// apart is left to the caller.
bool CommandLine::planActionRequested() const
{
    return runGiven() || statusGiven() || sbatchGiven() || parallelLinesGiven() || releaseGiven();
}

// Walks the arguments much as the parser does, stepping over known options and their values, and
// tests what is left for the look of a file name. It runs only after parsing failed and only
// shapes the hint, so a wrong guess changes the message and not the outcome.
QString CommandLine::fileNameTakenForOptions(const QStringList &arguments) const
{
    // Has to name each option that takes a value. If one were left out, its separate value would
    // be examined as an argument of its own, and a form such as --name=a/b would pass for a file
    // name because of the slash.
    const QList<QCommandLineOption> options{m_listFormats, m_listProfiles, m_profile, m_format, m_output,
                                            m_parallel, m_encoder, m_log, m_dryRun, m_keepPartial, m_keepTree,
                                            m_plan, m_run, m_task, m_tasks, m_taskStride, m_taskFromEnv, m_status,
                                            m_pending, m_sbatch, m_parallelLines, m_release, m_tool, m_throttle,
                                            m_noSegments, m_segmentSeconds};
    // Index 0 is the program name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // What follows "--" is positional for the parser, so it cannot have caused the error.
        if (argument == QLatin1String("--"))
            break;
        // Arguments without a dash are ordinary paths, and a lone "-" has no option name to look
        // up.
        if (!argument.startsWith(QLatin1Char('-')) || argument.size() < 2)
            continue;
        // Cuts the argument down to the bare name: "--output=a/b" loses two dashes and everything
        // from "=", leaving "output", while "-clip.mp4" becomes "clip.mp4", which no option is
        // called.
        const qsizetype dashes = argument.startsWith(QLatin1String("--")) ? 2 : 1;
        const QString name = argument.mid(dashes).section(QLatin1Char('='), 0, 0);
        const auto known = std::find_if(options.cbegin(), options.cend(), [&name](const QCommandLineOption &option) {
            return option.names().contains(name);
        });
        // In "--output dir" the value is the next argument and is stepped over here. In
        // "--output=dir" it is already part of this one, and stepping further would miss an
        // argument. If the value is missing at the very end, the index passes the size and the
        // loop simply ends.
        if (known != options.cend()) {
            // The value of an option may itself start with "-".
            if (!known->valueName().isEmpty() && !argument.contains(QLatin1Char('=')))
                ++i;
            continue;
        }
        // A dot or a slash is enough, so -clip.mp4 is returned even if there is no such file. A
        // mistyped switch such as --paralel has neither and is passed over, unless a file of
        // exactly that name exists relative to the process's current folder.
        if (argument.contains(QLatin1Char('.')) || argument.contains(QLatin1Char('/'))
            || QFileInfo::exists(argument))
            return argument;
    }
    // An empty result tells parse() to show the parser's message without a hint.
    return {};
}
