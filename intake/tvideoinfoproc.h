#pragma once

#include "encoder/encoderprocess.h"
#include "intake/probeparser.h"

// A probe run of a newly added file, carrying what the probe has read so far.
class TVideoInfoProc : public EncoderProcess
{
    Q_OBJECT

public:
    using EncoderProcess::EncoderProcess;

    ProbeDetails Probe;
};
