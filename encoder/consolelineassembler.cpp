#include "encoder/consolelineassembler.h"

#include <algorithm>

void ConsoleLineAssembler::reset()
{
    m_line.clear();
    m_cursor = 0;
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
            writeRun(data + runStart, i - runStart);
            runStart = i + 1;
            switch (byte) {
            case '\b':
                if (m_cursor > 0)
                    --m_cursor;
                break;
            case '\t':
                writeRun("        ", 8);
                break;
            case '\n':
                deliver(out, true);
                break;
            default: // carriage return
                m_cursor = 0;
            }
        }
        writeRun(data + runStart, bytes.size() - runStart);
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
    if (!m_line.isEmpty())
        deliver(out, false);
    return out;
}

void ConsoleLineAssembler::writeRun(const char *data, qsizetype length)
{
    if (length == 0)
        return;
    const qsizetype overwrite = std::min(length, m_line.size() - m_cursor);
    if (overwrite > 0)
        m_line.replace(m_cursor, overwrite, data, overwrite);
    if (overwrite < length)
        m_line.append(data + overwrite, length - overwrite);
    m_cursor += length;
}

void ConsoleLineAssembler::deliver(Deliveries &out, bool ending)
{
    out.append({QString::fromLocal8Bit(m_line), m_lastEnded});
    m_lastEnded = ending;
    if (ending) {
        m_line.resize(0);
        m_cursor = 0;
    }
}
