#pragma once

#include "engine/conversioncommand.h"
#include "engine/outputreservations.h"

struct TFFMPEG_Params_2;

// A conversion of one source, made ready to start the same way for a conversion and
// for a dry run's line, so that a line is by construction what a run launches: the
// output's name reserved and the encoder call that writes it.
struct PreparedConversion
{
    // output.path is empty, and output.error says why, when no name could be reserved.
    OutputReservations::Reservation output;
    ConversionCommand command;

    // sourceVideoCodec is what the probe found (ProfileParamsFor); empty when unknown.
    static PreparedConversion prepare(OutputReservations &outputs, const TFFMPEG_Params_2 &profile,
                                      const QString &folder, const QString &sourcePath,
                                      OutputReservations::Writes writes, const QString &sourceVideoCodec = {});
    // The same toward a name reserved beforehand (OutputReservations::adopt).
    static PreparedConversion prepareReserved(OutputReservations &outputs, const TFFMPEG_Params_2 &profile,
                                              const QString &reservedPath, const QString &sourcePath,
                                              const QString &sourceVideoCodec = {});
};
