#pragma once

#include "encoder/encoderprocess.h"
#include "engine/lastencodermessage.h"
#include "engine/progressstate.h"

// A conversion run, the progress parser's state for it and the encoder's last
// message, which says why the run failed when it does.
class TConverterProc : public EncoderProcess, public ProgressState
{
    Q_OBJECT

public:
    using EncoderProcess::EncoderProcess;

    LastEncoderMessage LastMessage;
};
