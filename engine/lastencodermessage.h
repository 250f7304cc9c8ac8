#pragma once

#include <QString>

// The encoder's last message that can say why a run failed. Left out are empty
// lines, progress updates, the indented report of the inputs, outputs and their
// streams, and the fixed lines that frame a run or only repeat, after the real
// cause, that it failed:
//   [mp2 @ 0x55ae582ef740] bitrate 448 is not allowed in mp2
//   Error initializing output stream 0:1 -- Error while opening encoder ...
//   Conversion failed!
// keeps "bitrate 448 is not allowed in mp2": the "[name @ address]" context of a
// line is dropped, as the address means nothing to the user.
class LastEncoderMessage
{
public:
    // One delivery of the runner. A delivery that does not start a new line
    // replaces what the earlier deliveries of its line said: a line cut in two
    // first arrives cut, then whole.
    void read(const QString &line, bool startsOnNewLine);
    // Empty while no line has told anything.
    QString text() const { return m_text; }

private:
    QString m_text;
    // m_text as it stood before the current console line began.
    QString m_beforeLine;
};
