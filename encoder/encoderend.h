#pragma once

#include <QString>

// How one run of the encoder ended. Every run that EncoderProcess accepted ends
// with exactly one of these, a run that could not even start included, so a
// caller has one place to decide what became of it.
struct EncoderEnd
{
    enum class How {
        Exited,     // the encoder ended by itself, or died from a signal it was not sent by us
        Killed,     // ended by Kill() or a time limit: the whole process group went
        NotStarted, // the program could not be started
    };

    How how = How::Exited;
    // Exited: the encoder's own exit code, or 128 + the signal number when it died
    // from a signal (as a shell reports it), so a crash never looks like success.
    // Killed: 0, the code a stopped encoder has always been reported with.
    int exitCode = 0;
    // NotStarted: why.
    QString error;

    bool succeeded() const { return how == How::Exited && exitCode == 0; }

    static EncoderEnd exited(int code) { return {How::Exited, code, {}}; }
    static EncoderEnd killed() { return {How::Killed, 0, {}}; }
    static EncoderEnd notStarted(const QString &why) { return {How::NotStarted, 0, why}; }
};
