#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

class CommandLine;

// What one run of orvanta-convert converts, checked and with every path absolute.
struct ConversionRequest
{
    int profileID = 0;
    // Files and folders in the order given.
    QStringList sources;
    QString outputFolder;
    // 1 to 4 conversions at a time.
    int parallel = 1;
    QString encoderPath;
    // Empty: no log is written.
    QString logFile;
    // Print the encoder commands instead of running them.
    bool dryRun = false;
    // The output of a failed or stopped conversion stays instead of being deleted.
    bool keepPartial = false;
    // The subfolders of a walked folder are mirrored under the output folder.
    bool keepTree = false;
    // Outputs reserved beforehand, by source path (a plan's tasks): such a source's
    // output takes that name at every attempt, and keeps it when an attempt fails.
    QHash<QString, QString> reservedOutputs;
    // Long files are cut into segments converted at once, from this length on.
    bool segments = true;
    double segmentLeastSeconds = 120;
};

// The conversion asked for on commandLine, relative paths taken from currentFolder.
// Nothing, with *error saying why, when the values are wrong: an unknown profile or
// format, a path that does not exist, a bad --parallel, no encoder at the named place,
// a log file that cannot be opened for appending.
std::optional<ConversionRequest> ResolveRequest(const CommandLine &commandLine,
                                                const QString &currentFolder, QString *error);
