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
{
    m_parser.setApplicationDescription(
        QStringLiteral("Orvanta Free Video Converter on the command line."));
    m_parser.addOption(m_listFormats);
    m_parser.addOption(m_listProfiles);
}

bool CommandLine::parse(const QStringList &arguments)
{
    m_errorText.clear();
    if (!m_parser.parse(arguments)) {
        m_errorText = m_parser.errorText();
        return false;
    }
    const QStringList stray = m_parser.positionalArguments();
    if (!stray.isEmpty()) {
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
