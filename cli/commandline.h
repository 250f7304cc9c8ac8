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

    bool helpRequested() const { return m_parser.isSet(m_help); }
    bool versionRequested() const { return m_parser.isSet(m_version); }
    bool listFormatsRequested() const { return m_parser.isSet(m_listFormats); }
    bool listProfilesRequested() const { return m_parser.isSet(m_listProfiles); }
    bool anyActionRequested() const;

private:
    QCommandLineParser m_parser;
    QCommandLineOption m_help;
    QCommandLineOption m_version;
    QCommandLineOption m_listFormats;
    QCommandLineOption m_listProfiles;
    QString m_errorText;
};
