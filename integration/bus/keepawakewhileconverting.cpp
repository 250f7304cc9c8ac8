#include "integration/bus/keepawakewhileconverting.h"

#include "i18n/translate.h"
#include "integration/bus/sleepinhibitor.h"

#include <QTimer>

const QString KeepAwakeWhileConverting::ReasonText = QStringLiteral("Converting files:");

KeepAwakeWhileConverting::KeepAwakeWhileConverting(EntryRows &rows, SleepInhibitor &inhibitor, QObject *parent)
    : QObject(parent)
    , m_activity(rows)
    , m_inhibitor(inhibitor)
{
    connect(&m_activity, &ConversionActivity::activeChanged, this, &KeepAwakeWhileConverting::activeChanged);
}

void KeepAwakeWhileConverting::activeChanged(bool active)
{
    if (!active) {
        m_inhibitor.release();
        return;
    }
    // "Convert Videos" queues its files one by one: ask once they all are, so the
    // reason counts them.
    QTimer::singleShot(0, this, [this] {
        if (m_activity.isActive())
            m_inhibitor.hold(Translate(ReasonText) + QLatin1Char(' ') + QString::number(m_activity.activeCount()));
    });
}
