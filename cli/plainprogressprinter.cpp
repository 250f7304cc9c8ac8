/*
 * Writes lines straight from the batch's signals, each of which carries the index of the file to
 * look up, and remembers per file the last tenth printed so that frequent progress signals give
 * few lines.
 */
#include "cli/plainprogressprinter.h"

#include "cli/batchconverter.h"
#include "cli/consoleoutput.h"
#include "cli/reportlines.h"

PlainProgressPrinter::PlainProgressPrinter(const BatchConverter &batch, QObject *parent)
    : ProgressPrinter(parent)
    , m_batch(batch)
{
    connect(&batch, &BatchConverter::fileStarted, this, &PlainProgressPrinter::started);
    connect(&batch, &BatchConverter::fileProgressed, this, &PlainProgressPrinter::progressed);
    connect(&batch, &BatchConverter::fileEnded, this, &PlainProgressPrinter::ended);
}

void PlainProgressPrinter::started(int index)
{
    WriteToStdout(StartedLine(m_batch.files().at(size_t(index))).toUtf8());
    progressed(index);
}

void PlainProgressPrinter::progressed(int index)
{
    const BatchFile &file = m_batch.files().at(size_t(index));
    const int tenth = file.percent / 10;
    // A file without an entry counts as 0, so 0% is not printed. A jump from 8% to 37% prints 30%
    // alone, and a fall back to 25% prints nothing.
    if (tenth <= m_tenthPrinted.value(index, 0))
        return;
    m_tenthPrinted.insert(index, tenth);
    WriteToStdout(ProgressLine(file, tenth * 10).toUtf8());
}

void PlainProgressPrinter::ended(int index)
{
    WriteToStdout(EndedLine(m_batch.files().at(size_t(index))).toUtf8());
}
