#pragma once

#include "encoder/encoderprocess.h"
#include "encoder/queuedjob.h"
#include "intake/probeparser.h"

struct Tconv_video;

// One probe of a newly added file: the encoder run that reads the file's details
// and takes its thumbnail, and what it has read so far. It gives its place back
// before it tells that it has ended, so the next file's encoder starts before
// this one's results are taken in and a place never waits for a slide to be filled.
class ProbeJob : public QueuedJob
{
    Q_OBJECT

public:
    ProbeJob(const Tconv_video &entry, QObject *parent = nullptr);

    void begin() override;
    const ProbeDetails &details() const { return m_details; }

signals:
    // Whatever the encoder did: the details are what could be read.
    void ended();

private:
    void encoderEnded(const EncoderEnd &end);

    EncoderProcess m_encoder;
    ProbeDetails m_details;
};
