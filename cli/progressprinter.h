#pragma once

#include <QObject>

// Shows a run's progress on the standard output, as it happens.
class ProgressPrinter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Takes away whatever is only there while the run goes on, before the summary.
    virtual void clear() { }
};
