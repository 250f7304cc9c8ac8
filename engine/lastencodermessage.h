#pragma once

#include <QString>

// The encoder's last message that can say why a run failed. Left out are empty
// lines, progress updates, the indented report of the inputs, outputs and their
// streams, the fixed lines that frame a run, the statistics encoders print as they
// close, and the generic lines that only repeat, after the real cause, that it failed:
//   [mp4 @ 0x5643f1199640] Could not find tag for codec vp8 in stream #0, codec not currently supported in container
//   Could not write header for output file #0 (incorrect codec parameters ?): Invalid argument
//   Error initializing output stream 0:1 --
//   [aac @ 0x5643f116cc00] Qavg: nan
//   Conversion failed!
// keeps "Could not find tag for codec vp8 ...": the "[name @ address]" context of a
// line is dropped, as the address means nothing to the user.
class LastEncoderMessage
{
public:
    // One delivery of the runner. A delivery that does not start a new line
    // replaces what the earlier deliveries of its line said: a line cut in two
    // first arrives cut, then whole.
    void read(const QString &line, bool startsOnNewLine);
    // Empty while no line has told anything.
    QString text() const;

    // The encoder writes under hiddenPath, a name the user never sees: a message
    // that names it names shownPath instead.
    void setHiddenName(const QString &hiddenPath, const QString &shownPath);

private:
    QString m_text;
    // m_text as it stood before the current console line began.
    QString m_beforeLine;
    QString m_hiddenPath;
    QString m_shownPath;
};
