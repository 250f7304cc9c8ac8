#include "intake/waitwithmessages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

void WaitWithMessages(int ms)
{
    if (!QCoreApplication::instance())
        return;
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < ms && !QCoreApplication::closingDown()) {
        // Each step handles events as they come instead of sleeping through them.
        QEventLoop step;
        bool stepEnded = false;
        QTimer::singleShot(100, &step, [&] {
            stepEnded = true;
            step.quit();
        });
        step.exec();
        // The step's loop was ended from outside: the application is quitting.
        if (!stepEnded)
            return;
    }
}
