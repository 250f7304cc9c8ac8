#include "cli/liveprogressprinter.h"

#include "cli/batchconverter.h"
#include "cli/consoleoutput.h"
#include "cli/displaywidth.h"
#include "cli/reportlines.h"
#include "engine/conversionengine.h"

#include <algorithm>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {
// Progress lines come several times a second per file; the block is redrawn at most this often.
constexpr int RedrawMs = 100;

// How far the whole batch is: an ended file counts whole, a converting one as far
// as it got. (The window's overall bar follows rules of its own, which leave it at
// 0 % while every entry is still to finish.)
int batchPercent(const std::vector<BatchFile> &files)
{
    if (files.empty())
        return 0;
    qint64 sum = 0;
    for (const BatchFile &file : files)
        sum += file.ended() ? 100 : file.percent;
    return int(sum / qint64(files.size()));
}

int terminalWidth()
{
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}
}

LiveProgressPrinter::LiveProgressPrinter(const BatchConverter &batch, const ConversionEngine &engine,
                                         QObject *parent)
    : ProgressPrinter(parent)
    , m_batch(batch)
    , m_engine(engine)
{
    m_redraw.setSingleShot(true);
    m_redraw.setInterval(RedrawMs);
    connect(&m_redraw, &QTimer::timeout, this, &LiveProgressPrinter::redraw);
    connect(&batch, &BatchConverter::fileStarted, this, &LiveProgressPrinter::scheduleRedraw);
    connect(&batch, &BatchConverter::fileProgressed, this, &LiveProgressPrinter::scheduleRedraw);
    connect(&batch, &BatchConverter::fileEnded, this, &LiveProgressPrinter::ended);
    connect(&engine, &ConversionEngine::countersChanged, this, &LiveProgressPrinter::scheduleRedraw);
}

void LiveProgressPrinter::scheduleRedraw()
{
    // A running timer is left alone: restarting it on signals less than 100 ms apart would put the
    // redraw off for as long as they come.
    if (!m_redraw.isActive())
        m_redraw.start();
}

QByteArray LiveProgressPrinter::eraseBlock()
{
    QByteArray bytes;
    // Skipped at 0, since terminals take a count of 0 as 1 and would move up into a finished line.
    if (m_linesDrawn > 0)
        bytes += "\x1b[" + QByteArray::number(m_linesDrawn) + 'A';
    bytes += "\r\x1b[J";
    m_linesDrawn = 0;
    return bytes;
}

void LiveProgressPrinter::redraw()
{
    // The last column stays free: a line that fills it moves some terminals to the next line.
    const int width = qMax(10, terminalWidth() - 1);
    QStringList lines;
    for (const BatchFile &file : m_batch.files()) {
        if (m_batch.converting(file))
            lines << LiveLine(file);
    }
    lines << QStringLiteral("Overall: %1%  (%2 converting, %3 waiting)")
                 .arg(batchPercent(m_batch.files()))
                 .arg(m_engine.rows().summary().running())
                 .arg(m_engine.rows().summary().count(RowState::Waiting));

    QByteArray bytes = eraseBlock();
    for (const QString &line : std::as_const(lines))
        bytes += CutToDisplayWidth(line, width).toUtf8() + '\n';
    m_linesDrawn = int(lines.size());
    WriteToStdout(bytes);
}

void LiveProgressPrinter::ended(int index)
{
    WriteToStdout(eraseBlock() + EndedLine(m_batch.files().at(size_t(index))).toUtf8());
    // After the last file the summary follows; a block would only repeat it.
    const std::vector<BatchFile> &files = m_batch.files();
    if (std::all_of(files.cbegin(), files.cend(), [](const BatchFile &file) { return file.ended(); }))
        m_redraw.stop();
    else
        redraw();
}

void LiveProgressPrinter::clear()
{
    // A redraw still pending would draw the block again after it was erased.
    m_redraw.stop();
    WriteToStdout(eraseBlock());
}
