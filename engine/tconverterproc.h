#pragma once

#include "encoder/encoderprocess.h"
#include "engine/lastencodermessage.h"
#include "engine/progressstate.h"

// A conversion run, the progress reader's state for it and the encoder's last
// message, which says why the run failed when it does.
class TConverterProc : public EncoderProcess
{
    Q_OBJECT

public:
    using EncoderProcess::EncoderProcess;

    ProgressState Progress;
    LastEncoderMessage LastMessage;
};
