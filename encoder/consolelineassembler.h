#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringDecoder>

// Turns the encoder's joined console output into the lines a console window
// would show. The progress and probe parsers depend on these exact rules:
//  - bytes are taken in chunks of at most ChunkSize; each chunk ends with one
//    delivery of the current (unfinished) line;
//  - carriage return moves the cursor to column 0 and the following text
//    overwrites the line; the line never gets shorter;
//  - backspace moves the cursor one column left (never below 0), erasing nothing;
//  - tab writes eight spaces at the cursor; NUL and BEL show as a space;
//  - line feed delivers the line as ending and starts an empty one;
//  - at the end of the output a non-empty unfinished line is delivered once more;
//  - a line keeps at most LineBound bytes: what is written past that column is
//    dropped, and a chunk that changes nothing in a full line delivers nothing,
//    so one endless line costs the same per byte as short ones.
// Bytes waiting to be assembled are held in a buffer bounded like a pipe
// reader's: beyond BufferBound unread bytes, the unread bytes are dropped.
// No input/output here: the runner feeds it and emits what comes back.
class ConsoleLineAssembler
{
public:
    struct Delivery
    {
        QString line;
        bool startsOnNewLine = true;
        // The text is news for the diagnostic log: the line has ended, or a
        // carriage return has rewritten it, since it was last logged. A line
        // delivered unfinished several times is thus logged once, when it ends.
        bool worthLogging = true;
        bool operator==(const Delivery &other) const = default;
    };
    using Deliveries = QList<Delivery>;

    static constexpr qsizetype ChunkSize = 1024;
    static constexpr qsizetype BufferBound = 131072;
    static constexpr qsizetype LineBound = 131072;

    // Back to the state of a new run: empty line, cursor 0, nothing pending.
    void reset();

    // Stores output as the pipe reader would, in reads of at most ChunkSize
    // bytes, applying the buffer bound to what has not been taken yet.
    void append(const QByteArray &bytes);
    bool hasPending() const { return m_pending.size() > m_pendingStart; }
    qsizetype pendingSize() const { return m_pending.size() - m_pendingStart; }

    // Takes at most ChunkSize pending bytes and assembles them.
    Deliveries assembleNextChunk();

    // Assembles one chunk of at most ChunkSize bytes directly, bypassing the
    // pending buffer (a longer chunk is split).
    Deliveries assembleChunk(const QByteArray &chunk);

    // append() followed by assembling everything pending.
    Deliveries feed(const QByteArray &bytes);

    // End of the output: assembles what is pending, then delivers an
    // unfinished, non-empty last line once more.
    Deliveries finish();

private:
    void writeRun(const char *data, qsizetype length);
    void deliver(Deliveries &out, bool ending);
    void clearLine();

    QByteArray m_line;
    qsizetype m_cursor = 0;
    bool m_lastEnded = true;
    // The line's text as delivered: m_line's first m_decodedBytes bytes, decoded.
    // Kept between deliveries so that a growing line is decoded once per byte;
    // an overwrite of decoded bytes starts it again.
    QString m_text;
    qsizetype m_decodedBytes = 0;
    QStringDecoder m_decoder{QStringDecoder::System};
    bool m_changed = false;   // bytes written since the last delivery
    bool m_rewritten = false; // a carriage return since the last delivery
    bool m_unlogged = false;  // bytes written since the last delivery worth logging

    QByteArray m_pending;
    qsizetype m_pendingStart = 0;
    qsizetype m_capacity = ChunkSize;
};
