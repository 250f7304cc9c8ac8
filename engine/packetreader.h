#pragma once

#include "engine/readbackreport.h"

#include <QString>

#include <atomic>
#include <chrono>

// Reads a finished output back in this process, with the library the encoder is
// built on: opens it, reads every packet of its audio and video streams (attached
// pictures left out) and notes what the demuxer complained of, the packet count,
// the header's duration and the time of the last packet. The same findings as the
// encoder's own read-back gives, without starting a program: for a short file that
// start costs more than the reading.
//
// Blocking: run it on a worker thread.
struct AvLibrary;

class PacketReader
{
public:
    enum class Outcome {
        Read,       // read to the end (or to an error it noted)
        CannotOpen, // the library cannot open the container or find its streams
        TimedOut,
        Cancelled
    };

    struct Reading
    {
        Outcome outcome = Outcome::CannotOpen;
        ReadBackFindings found;
    };

    static Reading read(const QString &path, const std::atomic<bool> &cancelled,
                        std::chrono::steady_clock::time_point deadline);

    // FFmpeg's libraries, loaded at the first call, their complaints routed to the
    // reading that caused them and never to the standard error; other readers of
    // the library in this process take it from here too. Null when they cannot be
    // loaded.
    static const AvLibrary *library();
};
