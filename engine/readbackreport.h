#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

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
    // sourceSeconds: the source's duration, 0 when it told none. An output must
    // last as long as its source, within a tenth or 0.15 s; a source that lasted
    // some time may not give an output that lasts none.
    QString failure(int exitCode, double sourceSeconds) const;

    static const QString NothingToPlay;

private:
    std::optional<qint64> m_packets;
    double m_headerSeconds = 0;
    double m_timeSeconds = 0;
    QSet<QString> m_unmatchedMaps;
    QString m_lastError;
};
