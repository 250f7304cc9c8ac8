#pragma once

#include "encoder/encoderprocess.h"

// A conversion run and the progress parser's state for it.
class TConverterProc : public EncoderProcess
{
    Q_OBJECT

public:
    using EncoderProcess::EncoderProcess;

    QString VideoID;
    qint64 DurationSec = 0;
    qint64 TotalFrames = 0;
    bool StreamSeen = false;
};
