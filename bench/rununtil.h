#pragma once

#include "engine/entryrows.h"

#include <QCoreApplication>
#include <QTimer>
#include <functional>

// Runs the event loop until finished() holds, asking every 20 ms.
inline void RunUntil(const std::function<bool()> &finished)
{
    QTimer check;
    check.setInterval(20);
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (finished())
            QCoreApplication::quit();
    });
    check.start();
    QCoreApplication::exec();
}

// Every one of the files is in the list and probed.
inline bool AllProbed(const EntryRows &rows, int files)
{
    if (rows.count() < files)
        return false;
    for (int row = 0; row < rows.count(); ++row) {
        if (rows.stateAt(row) != RowState::Ready)
            return false;
    }
    return true;
}
