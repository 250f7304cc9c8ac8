#pragma once

#include "cli/progressprinter.h"

#include <QHash>

class BatchConverter;

// Progress for a pipe or a file: a line when a file starts, when it reaches each
// further tenth of its conversion, and when it ends. Lines are never rewritten.
class PlainProgressPrinter : public ProgressPrinter
{
    Q_OBJECT

public:
    explicit PlainProgressPrinter(const BatchConverter &batch, QObject *parent = nullptr);

private:
    void started(int index);
    void progressed(int index);
    void ended(int index);

    const BatchConverter &m_batch;
    // The last tenth printed, per file index.
    QHash<int, int> m_tenthPrinted;
};
