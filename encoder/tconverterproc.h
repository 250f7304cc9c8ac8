#pragma once

#include "encoder/encoderprocess.h"
#include "engine/progressstate.h"

// A conversion run and the progress parser's state for it.
class TConverterProc : public EncoderProcess, public ProgressState
{
    Q_OBJECT

public:
    using EncoderProcess::EncoderProcess;
};
