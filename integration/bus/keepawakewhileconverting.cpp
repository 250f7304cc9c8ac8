/*
 * Acts only when the list passes between idle and busy: work beginning leads to a hold() one turn
 * of the event loop later, work ending to a release() at once, and changes of the count in between
 * are ignored.
 */
#include "integration/bus/keepawakewhileconverting.h"

#include "engine/entryrows.h"
#include "i18n/translate.h"
#include "integration/bus/sleepinhibitor.h"

#include <QTimer>
#include <utility>

const QString KeepAwakeWhileConverting::ReasonText = QStringLiteral("Converting files:");

KeepAwakeWhileConverting::KeepAwakeWhileConverting(EntryRows &rows, SleepInhibitor &inhibitor, QObject *parent)
    : QObject(parent)
    , m_rows(rows)
    , m_inhibitor(inhibitor)
{
    connect(&rows, &EntryRows::summaryChanged, this, &KeepAwakeWhileConverting::summaryChanged);
}

void KeepAwakeWhileConverting::summaryChanged()
{
    const bool active = m_rows.summary().active() > 0;
    if (active == std::exchange(m_active, active))
        return;
    if (!active) {
        m_inhibitor.release();
        return;
    }
    // "Convert Videos" queues its files one by one: ask once they all are, so the
    // reason counts them.
    QTimer::singleShot(0, this, [this] {
        // The work may have ended before the timer fires; counting again keeps a hold from
        // following its release.
        if (const int count = m_rows.summary().active(); count > 0)
            m_inhibitor.hold(Translate(ReasonText) + QLatin1Char(' ') + QString::number(count));
    });
}
