#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// What a read of a finished output found, by whichever reader.
struct ReadBackFindings
{
    std::optional<qint64> packets; // audio and video packets read; none when the reader told none
    double headerSeconds = 0;      // the duration the output's header gives
    double timeSeconds = 0;        // the time of the last packet read
    bool noStreams = false;        // the output holds neither audio nor video (cover art alone is neither)
    QString lastError;             // the last complaint of the reader, also of one that ended well
};

// What the encoder said while it read a finished output back (a stream copy of its
// audio and video to the null muxer, every line tagged with its log level), and
// whether that output is something a player can play.
class ReadBackReport
{
public:
    // The arguments that make the encoder print what this report reads; outputPath
    // must be absolute, so that it can never be read as an option or a protocol.
    static QStringList arguments(const QString &outputPath);

    // One line as the runner delivers it.
    void read(const QString &line);

    // Empty when the output holds audio or video to play; otherwise why it does not.
    // sourceSeconds: the source's duration, 0 when it told none. An output may be
    // shorter than its source by a tenth or 0.15 s at the most; a source that lasted
    // some time may not give an output that lasts none.
    QString failure(int exitCode, double sourceSeconds) const;

    // The same verdict on what any reader found; exitCode is the reader's, 0 for
    // one that read to the end.
    static QString verdict(const ReadBackFindings &found, int exitCode, double sourceSeconds);

    static const QString NothingToPlay;

private:
    ReadBackFindings m_found;
    QSet<QString> m_unmatchedMaps;
};
