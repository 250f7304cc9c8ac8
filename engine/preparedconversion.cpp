#include "engine/preparedconversion.h"

#include "encoder/encoderlocation.h"
#include "encoder/ffmpegprofiles.h"
#include "encoder/profileparams.h"
#include "shell/systemfilename.h"

#include <QFileInfo>

PreparedConversion PreparedConversion::prepare(OutputReservations &outputs, const TFFMPEG_Params_2 &profile,
                                               const QString &folder, const QString &sourcePath, WriteTo writeTo,
                                               const QString &sourceVideoCodec)
{
    PreparedConversion prepared;
    prepared.output = outputs.reserve(folder, sourcePath, profile.extensionText());
    if (prepared.output.path.isEmpty())
        return prepared;
    if (writeTo == WriteTo::PartialName) {
        // Made at once beside the placeholder, so that a run that dies before its
        // encoder writes a byte still leaves a pair the next run can tell as its own.
        QString ignored;
        SystemFileName::createNew(prepared.output.partialPath, &ignored);
    }
    // Absolute paths can never be read by the encoder as an option or a protocol.
    prepared.command = ConversionCommand::build(
        EncoderPath(), QFileInfo(sourcePath).absoluteFilePath(), ProfileParamsFor(profile, sourceVideoCodec),
        writeTo == WriteTo::PartialName ? prepared.output.partialPath : prepared.output.path);
    return prepared;
}
