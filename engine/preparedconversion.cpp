/*
 * Reserves or adopts an output name first and only then builds the encoder call, because the
 * reservation supplies the path that call writes to. Both ways in share this order and differ in
 * where the name comes from and whether the write target can vary.
 */
#include "engine/preparedconversion.h"

#include "encoder/encoderlocation.h"
#include "encoder/ffmpegprofiles.h"
#include "encoder/profileparams.h"

#include <QFileInfo>

PreparedConversion PreparedConversion::prepare(OutputReservations &outputs, const TFFMPEG_Params_2 &profile,
                                               const QString &folder, const QString &sourcePath,
                                               OutputReservations::Writes writes, const QString &sourceVideoCodec)
{
    PreparedConversion prepared;
    prepared.output = outputs.reserve(folder, sourcePath, profile.extensionText(), writes);
    // Without a name there is no path to write to: the command stays as default-constructed, so
    // output.path has to be checked before launching it.
    if (prepared.output.path.isEmpty())
        return prepared;
    // Absolute paths can never be read by the encoder as an option or a protocol.
    prepared.command = ConversionCommand::build(
        EncoderPath(), QFileInfo(sourcePath).absoluteFilePath(), ProfileParamsFor(profile, sourceVideoCodec),
        writes == OutputReservations::Writes::ThroughPartialFolder ? prepared.output.partialPath
                                                                   : prepared.output.path);
    return prepared;
}

PreparedConversion PreparedConversion::prepareReserved(OutputReservations &outputs, const TFFMPEG_Params_2 &profile,
                                                       const QString &reservedPath, const QString &sourcePath,
                                                       const QString &sourceVideoCodec)
{
    PreparedConversion prepared;
    prepared.output = outputs.adopt(reservedPath);
    if (prepared.output.path.isEmpty())
        return prepared;
    // No Writes choice here: an adopted name is always written through its partial path, never
    // directly at reservedPath.
    prepared.command =
        ConversionCommand::build(EncoderPath(), QFileInfo(sourcePath).absoluteFilePath(),
                                 ProfileParamsFor(profile, sourceVideoCodec), prepared.output.partialPath);
    return prepared;
}
