/*
 * Turns the raw output of a console program into lines as a terminal would show them, with
 * backspace and carriage return moving a cursor whose next text overwrites what stands there.
 * append() stores bytes in a bounded buffer, assembleNextChunk() takes them out piece by piece,
 * and feed() does both until nothing is left. Each delivery holds the whole current line, whether
 * it starts a new line or replaces the one delivered before, and whether it belongs in the log.
 * The unfinished line is kept between chunks, so a line may arrive split anywhere.
 */
#include "encoder/consolelineassembler.h"

#include <algorithm>

void ConsoleLineAssembler::reset()
{
    clearLine();
    // Makes the first delivery start a new line instead of replacing one from before the reset.
    m_lastEnded = true;
    m_pending.resize(0);
    m_pendingStart = 0;
    m_capacity = ChunkSize;
}

void ConsoleLineAssembler::append(const QByteArray &bytes)
{
    for (qsizetype from = 0; from < bytes.size(); from += ChunkSize) {
        const qsizetype length = std::min(ChunkSize, bytes.size() - from);
        if (m_pendingStart == m_pending.size()) {
            m_pending.resize(0);
            m_pendingStart = 0;
        }
        const qsizetype unread = m_pending.size() - m_pendingStart;
        if (unread + length > m_capacity) {
            // The capacity doubles just as far as needed: two unread chunks and a third take it
            // from two chunks to four. Stopping above half of BufferBound keeps a doubling from
            // passing the bound.
            while (m_capacity <= BufferBound / 2 && unread + length > m_capacity)
                m_capacity *= 2;
            // A full buffer means the reader of the output fell far behind:
            // what it has not taken is stale progress text, so keep the newest.
            if (unread + length > m_capacity) {
                m_pending.resize(0);
                m_pendingStart = 0;
            }
        }
        m_pending.append(bytes.constData() + from, length);
    }
}

ConsoleLineAssembler::Deliveries ConsoleLineAssembler::assembleNextChunk()
{
    const qsizetype length = std::min(ChunkSize, pendingSize());
    const QByteArray chunk = m_pending.mid(m_pendingStart, length);
    m_pendingStart += length;
    if (m_pendingStart == m_pending.size()) {
        m_pending.resize(0);
        m_pendingStart = 0;
    }
    return assembleChunk(chunk);
}

ConsoleLineAssembler::Deliveries ConsoleLineAssembler::assembleChunk(const QByteArray &chunk)
{
    Deliveries out;
    for (qsizetype from = 0; from < chunk.size(); from += ChunkSize) {
        QByteArray bytes = chunk.mid(from, ChunkSize);
        for (char &byte : bytes) {
            if (byte == '\0' || byte == '\a')
                byte = ' ';
        }
        const char *data = bytes.constData();
        qsizetype runStart = 0;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const char byte = data[i];
            if (byte != '\b' && byte != '\t' && byte != '\n' && byte != '\r')
                continue;
            // Text before a control byte has to be written before the cursor moves. "abc\rX"
            // writes "abc", returns to 0 and overwrites one byte, which leaves "Xbc".
            writeRun(data + runStart, i - runStart);
            runStart = i + 1;
            switch (byte) {
            case '\b':
                if (m_cursor > 0)
                    --m_cursor;
                break;
            case '\t':
                // A tab is eight spaces wherever the cursor stands, and they overwrite like other
                // text.
                writeRun("        ", 8);
                break;
            case '\n':
                deliver(out, true);
                break;
            default: // carriage return
                // Nothing is erased here, so "abc\r\n" still delivers "abc" at the line feed.
                m_cursor = 0;
                m_rewritten = true;
            }
        }
        // Writes what follows the last control byte. After "abc\n" that is nothing, and the
        // delivery below is an empty one that starts the next line.
        writeRun(data + runStart, bytes.size() - runStart);
        // A full line that this chunk left as it was has nothing new to show.
        if (m_changed || m_line.size() < LineBound)
            deliver(out, false);
    }
    return out;
}

ConsoleLineAssembler::Deliveries ConsoleLineAssembler::feed(const QByteArray &bytes)
{
    append(bytes);
    Deliveries out;
    while (hasPending())
        out += assembleNextChunk();
    return out;
}

ConsoleLineAssembler::Deliveries ConsoleLineAssembler::finish()
{
    Deliveries out = feed(QByteArray());
    if (!m_line.isEmpty()) {
        // The output's end ends the line as far as the log is concerned.
        m_rewritten = true;
        deliver(out, false);
    }
    return out;
}

// With room for two more bytes, a run of five stores two and still moves the cursor by five.
void ConsoleLineAssembler::writeRun(const char *data, qsizetype length)
{
    // The cursor moves on past the bound, so that a backspace or carriage
    // return still lands where it would on an unbounded line.
    const qsizetype kept = std::clamp(LineBound - m_cursor, qsizetype(0), length);
    m_cursor += length;
    if (kept == 0)
        return;
    const qsizetype start = m_cursor - length;
    // The start is never past the end of the line here: the cursor gets beyond it only when the
    // line is full, and then nothing is kept. So no gap can arise.
    const qsizetype overwrite = std::min(kept, m_line.size() - start);
    if (overwrite > 0) {
        m_line.replace(start, overwrite, data, overwrite);
        // The overwritten bytes are already part of m_text, so the next delivery has to decode the
        // line again from its start.
        if (start < m_decodedBytes) {
            m_text.resize(0);
            m_decodedBytes = 0;
            m_decoder.resetState();
        }
    }
    if (overwrite < kept)
        m_line.append(data + overwrite, kept - overwrite);
    m_changed = true;
    m_unlogged = true;
}

void ConsoleLineAssembler::deliver(Deliveries &out, bool ending)
{
    m_text += QString(m_decoder.decode(QByteArrayView(m_line).sliced(m_decodedBytes)));
    m_decodedBytes = m_line.size();
    // Text counts for the log once its line ends or a carriage return finishes it. If "5" and
    // "0%\r" come in two chunks, the first delivery is not logged and the second logs "50%".
    const bool worthLogging = m_unlogged && (ending || m_rewritten);
    out.append({m_text, m_lastEnded, worthLogging});
    m_lastEnded = ending;
    m_changed = false;
    m_rewritten = false;
    if (worthLogging)
        m_unlogged = false;
    if (ending)
        clearLine();
}

// Leaves m_lastEnded alone, since the next delivery needs it to know that it starts a new line.
void ConsoleLineAssembler::clearLine()
{
    m_line.resize(0);
    m_cursor = 0;
    m_text.resize(0);
    m_decodedBytes = 0;
    m_decoder.resetState();
    m_changed = false;
    m_rewritten = false;
    m_unlogged = false;
}
