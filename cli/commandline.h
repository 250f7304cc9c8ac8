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
    QCommandLineOption m_noSegments;
    QCommandLineOption m_segmentSeconds;
    QString m_errorText;
};
