#pragma once

#include "encoder/encoderprocess.h"
#include "engine/lastencodermessage.h"
#include "engine/progressstate.h"

class OutputCheck;

// A conversion run, the progress reader's state for it and the encoder's last
// message, which says why the run failed when it does.
class TConverterProc : public EncoderProcess
{
    Q_OBJECT

public:
    using EncoderProcess::EncoderProcess;

    ProgressState Progress;
    LastEncoderMessage LastMessage;
    // The read-back of the output once the encoder has ended well; owned by the runner.
    OutputCheck *ReadBack = nullptr;
};
