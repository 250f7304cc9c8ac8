#include "ui/windows/stopconfirmation.h"

#include "engine/conversionengine.h"
#include "i18n/translate.h"
#include "shell/desktop.h"

QString StopConfirmation::QuitQuestion(int active)
{
    // One is a singular in every language shipped; the number stays in the text.
    if (active == 1)
        return Translate(QStringLiteral("%1 conversion is running. Stop it and quit?")).arg(active);
    return Translate(QStringLiteral("%1 conversions are running. Stop them and quit?")).arg(active);
}

QString StopConfirmation::EmptyListQuestion(int active)
{
    if (active == 1)
        return Translate(QStringLiteral("%1 conversion is running. Stop it and empty the list?")).arg(active);
    return Translate(QStringLiteral("%1 conversions are running. Stop them and empty the list?")).arg(active);
}

QString StopConfirmation::RemoveRunningQuestion()
{
    return Translate(QStringLiteral("This conversion is running. Stop it and remove the video?"));
}

bool StopConfirmation::confirmStopAll(const QString &question)
{
    if (!m_desktop.askYesNoDefaultNo(question))
        return false;
    m_engine.stopAll();
    return true;
}

bool StopConfirmation::confirmQuit()
{
    const int active = m_engine.rows().summary().active();
    return active == 0 || confirmStopAll(QuitQuestion(active));
}

bool StopConfirmation::confirmEmptyList()
{
    // Emptying is what the user asked for; only an encoder at work is worth a question.
    // Its count is that of quitting: the waiting ones stop too.
    const EntrySummary &summary = m_engine.rows().summary();
    return summary.running() == 0 || confirmStopAll(EmptyListQuestion(summary.active()));
}

bool StopConfirmation::confirmRemove(const QString &videoId)
{
    // A waiting slide has nothing under way yet: it goes without a question.
    if (ActionOf(m_engine.rows().state(videoId)) != RowAction::Stop)
        return true;
    if (!m_desktop.askYesNoDefaultNo(RemoveRunningQuestion()))
        return false;
    m_engine.StopEntry(videoId);
    return true;
}
