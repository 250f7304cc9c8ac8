#pragma once

#include "cli/progressprinter.h"

#include <QTimer>

class BatchConverter;
class ConversionEngine;

// Progress for a terminal: below the lines of the files that have ended, a block
// of live lines, one per running file and one for the whole run, redrawn in place
// with cursor movements. Lines are cut to the terminal's width in columns, so that
// none wraps and the block always has the height it is believed to have.
class LiveProgressPrinter : public ProgressPrinter
{
    Q_OBJECT

public:
    LiveProgressPrinter(const BatchConverter &batch, const ConversionEngine &engine,
                        QObject *parent = nullptr);

    void clear() override;

private:
    void scheduleRedraw();
    void redraw();
    void ended(int index);
    // Moves to the top of the block and erases it.
    QByteArray eraseBlock();

    const BatchConverter &m_batch;
    const ConversionEngine &m_engine;
    QTimer m_redraw;
    int m_linesDrawn = 0;
};
