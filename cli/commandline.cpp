#include "cli/commandline.h"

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
                QStringLiteral("Convert with the profile of this ProfileID (see --list-profiles)."),
                QStringLiteral("ID"))
    , m_format(QStringLiteral("format"),
               QStringLiteral("Convert with the default profile of this FormatID (see --list-formats)."),
               QStringLiteral("ID"))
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
    , m_keepPartial(QStringLiteral("keep-partial"),
                    QStringLiteral("Keep the unfinished output of a conversion that failed or was "
                                   "stopped (by default it is deleted)."))
{
    m_parser.setApplicationDescription(
        QStringLiteral("Orvanta Free Video Converter on the command line.\n"
                       "Converts each file, and the video and audio files of each folder, "
                       "with one profile.\n"
                       "Exit status: 0 every file done, 1 a file failed or was skipped, "
                       "2 wrong usage or an output folder that cannot be written, "
                       "130 interrupted."));
    m_parser.addOption(m_listFormats);
    m_parser.addOption(m_listProfiles);
    m_parser.addOption(m_profile);
    m_parser.addOption(m_format);
    m_parser.addOption(m_output);
    m_parser.addOption(m_parallel);
    m_parser.addOption(m_encoder);
    m_parser.addOption(m_log);
    m_parser.addOption(m_keepPartial);
    m_parser.addPositionalArgument(QStringLiteral("PATH"),
                                   QStringLiteral("A file, or a folder to walk for video and audio files."),
                                   QStringLiteral("PATH..."));
}

bool CommandLine::parse(const QStringList &arguments)
{
    m_errorText.clear();
    if (!m_parser.parse(arguments)) {
        m_errorText = m_parser.errorText();
        return false;
    }
    // A listing prints the catalogue and converts nothing, so a path beside it is a mistake.
    const QStringList stray = m_parser.positionalArguments();
    if (anyActionRequested() && !stray.isEmpty()) {
        m_errorText = QStringLiteral("Unexpected argument '%1'.").arg(stray.first());
        return false;
    }
    return true;
}

bool CommandLine::anyActionRequested() const
{
    return helpRequested() || versionRequested() || listFormatsRequested()
        || listProfilesRequested();
}
