#pragma once

#include "encoder/encoderprocess.h"

// A probe run of a newly added file.
class TVideoInfoProc : public EncoderProcess
{
    Q_OBJECT

public:
    using EncoderProcess::EncoderProcess;

    QString VideoID;
};
