/*
 * Turns the typed options of a conversion into a ConversionRequest with checked values and
 * absolute paths, before any file is converted. ResolveRequest() works through the options in a
 * fixed order, the profile first, and stops at the first one it cannot accept, leaving the reason
 * in *error. The helpers above it look up formats and profiles in the catalogue tables and find
 * the encoder program. The checks touch the disk, and the last of them may create the log file.
 */
#include "cli/conversionrequest.h"

#include "cli/commandline.h"
#include "encoder/availableencoders.h"
#include "encoder/encoderlocation.h"
#include "encoder/ffmpegprofiles.h"
#include "encoder/outputformats.h"

#include "shell/systemfilename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// The help text of --parallel and its error message both give this range, but only the message
// takes it from here, so change the help along with it.
constexpr int MaxParallel = 4;

// Base 10 is fixed, so "010" is 10 and "0x10" is refused. Text around the digits other than
// blanks, or a number too large for int, gives no value. Negative numbers pass, so callers check
// the range.
std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// A format by its FormatID or by its label as --list-formats prints it, in any case.
std::optional<int> formatNamed(const QString &text)
{
    // A number is returned without asking whether such a format exists; chooseProfile() does that.
    if (const std::optional<int> id = wholeNumber(text))
        return id;
    for (const OutputFormat &format : OutputFormats) {
        if (format.labelText().compare(text.trimmed(), Qt::CaseInsensitive) == 0)
            return format.FormatID;
    }
    return std::nullopt;
}

// A profile by its ProfileID or by its name as --list-profiles prints it, in any case;
// a name that two formats share is taken in the format given.
std::optional<int> profileNamed(const QString &text, std::optional<int> formatID)
{
    // A ProfileID is taken as it is, whatever the format; chooseProfile() compares the two.
    if (const std::optional<int> id = wholeNumber(text))
        return id;
    // Remembers the first profile of that name in table order. With a name in formats 3 and 5 and
    // format 5 given, the first is remembered and the second returned. If the given format has
    // none, the remembered one still goes back, so chooseProfile() can report the mismatch and not
    // an unknown profile.
    std::optional<int> found;
    for (const TFFMPEG_Params_2 &profile : FFMPEG_Profiles) {
        if (profile.nameText().compare(text.trimmed(), Qt::CaseInsensitive) != 0)
            continue;
        if (formatID && profile.FormatID == *formatID)
            return profile.ProfileID;
        if (!found)
            found = profile.ProfileID;
    }
    return found;
}

// Either option is enough: a format alone means its default profile, a profile alone is looked up
// by itself. With both, the format settles a shared name and must match the result. Each empty
// return has set *error, which must not be null.
std::optional<int> chooseProfile(const CommandLine &commandLine, QString *error)
{
    std::optional<int> formatID;
    if (commandLine.formatGiven()) {
        formatID = formatNamed(commandLine.format());
        if (!formatID || OutputFormatIndexByID(*formatID) < 0) {
            *error = QStringLiteral("Unknown format '%1'; --list-formats shows them.").arg(commandLine.format());
            return std::nullopt;
        }
    }
    if (!commandLine.profileGiven()) {
        if (!formatID) {
            *error = QStringLiteral("Choose a profile with --profile ID or a format with --format ID.");
            return std::nullopt;
        }
        // The index was checked above, as the cast needs. The default is not looked up here, yet
        // ResolveRequest() indexes the profile table by it, so each DefaultProfileID must be in
        // that table.
        return OutputFormats[size_t(OutputFormatIndexByID(*formatID))].DefaultProfileID;
    }

    const std::optional<int> profileID = profileNamed(commandLine.profile(), formatID);
    // -1 covers both a name that was not found and a number that is no ProfileID.
    const int index = profileID ? ProfileIndexByID(*profileID) : -1;
    if (index < 0) {
        *error = QStringLiteral("Unknown profile '%1'; --list-profiles shows them.").arg(commandLine.profile());
        return std::nullopt;
    }
    if (formatID && FFMPEG_Profiles[size_t(index)].FormatID != *formatID) {
        *error = QStringLiteral("Profile %1 is not a profile of format %2.")
                     .arg(commandLine.profile(), commandLine.format());
        return std::nullopt;
    }
    return profileID;
}

// A name without a folder is looked up on PATH, as a shell would run it.
QString resolveEncoder(const QString &given, const QDir &current)
{
    // So "ffmpeg" is searched on PATH, while "./ffmpeg" is taken from the current folder. A bare
    // name that PATH does not have falls through to the current folder too.
    if (!given.contains(QLatin1Char('/')) && !given.contains(QDir::separator())) {
        const QString found = QStandardPaths::findExecutable(given);
        if (!found.isEmpty())
            return found;
    }
    return QDir::cleanPath(current.absoluteFilePath(given));
}
}

// Relative paths are resolved against currentFolder, not against the process's own folder;
// absolute ones keep their place.
std::optional<ConversionRequest> ResolveRequest(const CommandLine &commandLine,
                                                const QString &currentFolder, QString *error)
{
    const QDir current(currentFolder);
    ConversionRequest request;

    const std::optional<int> profileID = chooseProfile(commandLine, error);
    if (!profileID)
        return std::nullopt;
    request.profileID = *profileID;
    request.keepTree = commandLine.keepTreeRequested();

    if (commandLine.parallelGiven()) {
        const std::optional<int> parallel = wholeNumber(commandLine.parallel());
        if (!parallel || *parallel < 1 || *parallel > MaxParallel) {
            *error = QStringLiteral("--parallel takes a number from 1 to %1, not '%2'.")
                         .arg(MaxParallel)
                         .arg(commandLine.parallel());
            return std::nullopt;
        }
        request.parallel = *parallel;
    }

    const QStringList paths = commandLine.paths();
    if (paths.isEmpty()) {
        *error = QStringLiteral("No file or folder to convert.");
        return std::nullopt;
    }
    for (const QString &path : paths) {
        const QString absolute = QDir::cleanPath(current.absoluteFilePath(path));
        // An empty path would resolve to the current folder itself and bring in all its media, so
        // it is refused before its existence counts.
        if (path.isEmpty() || !SystemFileName::status(absolute).exists) {
            *error = QStringLiteral("No such file or folder: '%1'.").arg(SystemFileName::forDisplay(path));
            return std::nullopt;
        }
        request.sources << absolute;
    }

    const QString output = commandLine.outputGiven() ? commandLine.output()
                                                     : QStringLiteral("Converted Videos");
    request.outputFolder = QDir::cleanPath(current.absoluteFilePath(output));
    const QFileInfo outputInfo(request.outputFolder);
    // A folder that does not exist yet is accepted and not created here. An empty --output is
    // refused, as it would resolve to the current folder.
    if (output.isEmpty() || (outputInfo.exists() && !outputInfo.isDir())) {
        *error = QStringLiteral("The output '%1' is not a folder.").arg(output);
        return std::nullopt;
    }

    request.encoderPath = commandLine.encoderGiven() ? resolveEncoder(commandLine.encoder(), current)
                                                     : EncoderPath();
    const QFileInfo encoder(request.encoderPath);
    // Both tests are needed, since folders usually carry the execute permission as well.
    if (!encoder.isFile() || !encoder.isExecutable()) {
        *error = commandLine.encoderGiven()
                     ? QStringLiteral("No encoder program at '%1'.").arg(commandLine.encoder())
                     : QStringLiteral("No encoder at '%1'; install ffmpeg there or name one with --encoder PATH.")
                           .arg(request.encoderPath);
        return std::nullopt;
    }

    // Asked before anything is converted: every file would fail the same way otherwise.
    const TFFMPEG_Params_2 &profile = FFMPEG_Profiles[size_t(ProfileIndexByID(request.profileID))];
    // The encoder is queried only when the profile's arguments name one it might lack.
    if (!EncodersNamedBy(profile.paramsText()).isEmpty()) {
        const QStringList missing = AvailableEncoders::query(request.encoderPath).missingFor(profile);
        if (!missing.isEmpty()) {
            *error = QStringLiteral("Profile %1 needs the encoder %2, which '%3' does not have; "
                                    "choose another profile or an encoder that has it with --encoder PATH.")
                         .arg(request.profileID)
                         .arg(missing.join(QStringLiteral(", ")), SystemFileName::forDisplay(request.encoderPath));
            return std::nullopt;
        }
    }

    request.keepPartial = commandLine.keepPartialRequested();

    request.segments = !commandLine.noSegmentsRequested();
    if (commandLine.segmentSecondsGiven()) {
        bool ok = false;
        request.segmentLeastSeconds = commandLine.segmentSeconds().toDouble(&ok);
        // Zero is accepted; only negative numbers and text that is no number are refused.
        if (!ok || request.segmentLeastSeconds < 0) {
            *error = QStringLiteral("--segment-seconds needs a number of seconds, not '%1'.")
                         .arg(commandLine.segmentSeconds());
            return std::nullopt;
        }
    }

    if (commandLine.logGiven()) {
        if (commandLine.log().isEmpty()) {
            *error = QStringLiteral("--log needs a file name.");
            return std::nullopt;
        }
        request.logFile = QDir::cleanPath(current.absoluteFilePath(commandLine.log()));
        if (QFileInfo(request.logFile).isDir()) {
            *error = QStringLiteral("The log '%1' is a folder.").arg(commandLine.log());
            return std::nullopt;
        }
        // The log itself never reports a lost line, so a file it cannot write is found out here.
        QFile log(request.logFile);
        // Append keeps what an existing log holds and creates a missing one; the file closes again
        // at the end of this block. As nothing after it can fail, a refused request does not leave
        // a new empty log behind.
        if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) {
            *error = QStringLiteral("Cannot open the log '%1': %2.").arg(commandLine.log(), log.errorString());
            return std::nullopt;
        }
    }
    // Set after all the checks, so a dry run needs a valid encoder and profile just as a
    // conversion does.
    request.dryRun = commandLine.dryRunRequested();
    return request;
}
