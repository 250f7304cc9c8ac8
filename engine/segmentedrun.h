#pragma once

#include "encoder/encoderend.h"
#include "engine/lastencodermessage.h"
#include "engine/segmentmanifest.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class EncoderProcess;
class OutputCheck;

// The encoder runs of one segmented conversion: every segment's video in a run of
// its own (-ss/-t on the input, so each frame is decoded exactly and belongs to one
// segment only), the sound once beside them, each piece read back as it ends and
// noted in the manifest, then all of them joined by a stream copy into the one
// output. Pieces that the manifest already holds as done are not made again.
//
// finished() comes once, after every run it started has gone: with an empty
// failure when the joined output stands at outputPath.
class SegmentedRun : public QObject
{
    Q_OBJECT

public:
    struct Setup
    {
        QString program;
        QString workingDirectory;
        QString sourcePath; // absolute
        QString folder;     // the conversion's private folder
        QString outputPath; // where the joined output goes, in folder
        QString shownOutputPath;
        QStringList profileArguments;
        SegmentManifest manifest;
        int places = 1; // encoder runs at once
        bool readPiecesBack = true;
        int readBackTimeLimitMs = 0;
    };

    explicit SegmentedRun(Setup setup, QObject *parent = nullptr);
    // Runs that have not ended go at once, with their process groups.
    ~SegmentedRun() override;

    void start();
    // Ends every run and read-back; finished() follows once they have all gone.
    void stop();

    int encodersRunning() const;
    // Encoder runs started for pieces (not the join): what a resumed run had to make.
    int piecesStarted() const { return m_piecesStarted; }
    const SegmentManifest &manifest() const { return m_setup.manifest; }
    // Wall seconds still to come once the last segment is made (the join and the
    // read-back), from the bytes the output will hold as the pieces foretell them.
    double tailSeconds() const;

    // The arguments of the join: the concat list, the sound, the source for its
    // container metadata, a stream copy into the profile's muxer.
    // audioOffset: where the sound's first packet goes (its encoder's delay, as
    // delayIn() read it off the run of delayArguments()).
    static QStringList joinArguments(const QString &listPath, const QString &audioPath, double audioOffset,
                                     const QString &sourcePath, const QStringList &profileArguments,
                                     const QString &outputPath);
    static QStringList delayArguments(const QString &sourcePath, const QStringList &profileArguments,
                                      const QString &probePath);
    static std::optional<double> delayIn(const QString &line);
    // The arguments that make one piece.
    static QStringList pieceArguments(const SegmentManifest &manifest, int piece, const QString &sourcePath,
                                      const QStringList &profileArguments, const QString &piecePath);

signals:
    // Source seconds made so far, out of secondsInAll: the video's seconds summed
    // over the segments, or the sound's where it is behind.
    void progressed(double secondsDone, double secondsInAll);
    void finished(const QString &failure);

private:
    struct Piece;

    void launchWhileFree();
    void launch(Piece &piece);
    void pieceRead(Piece &piece, const QString &line, bool startsOnNewLine);
    void pieceEnded(Piece &piece, const EncoderEnd &end);
    void pieceChecked(Piece &piece, const QString &failure);
    void pieceDone(Piece &piece);
    void join();
    void joinPieces(double audioOffset);
    void joinEnded(const EncoderEnd &end);
    void fail(const QString &failure);
    void finishWhenIdle();
    bool busy() const;
    void reportProgress();
    QString piecePath(int piece) const;
    double lengthOf(int piece) const;

    Setup m_setup;
    std::vector<std::unique_ptr<Piece>> m_pieces;
    std::unique_ptr<EncoderProcess> m_delayProbe;
    std::optional<double> m_audioDelay;
    std::unique_ptr<EncoderProcess> m_join;
    LastEncoderMessage m_joinMessage;
    QString m_failure;
    int m_piecesStarted = 0;
    bool m_ending = false;
    bool m_finished = false;
};
