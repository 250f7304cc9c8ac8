/*
 * Turns the row summary into the tray icon's tooltip. The constructor ties summaryChanged to
 * update(), which has the static text() build the words and then hands them to the icon.
 */
#include "integration/tray/traytooltip.h"

#include "engine/entryrows.h"
#include "i18n/translate.h"

#include <QSystemTrayIcon>

const QString TrayToolTip::ProgramName = QStringLiteral("Orvanta Free Video Converter");
const QString TrayToolTip::DoneText = QStringLiteral("Done:");
const QString TrayToolTip::ConvertingText = QStringLiteral("Converting:");
const QString TrayToolTip::WaitingText = QStringLiteral("Waiting:");

TrayToolTip::TrayToolTip(EntryRows &rows, QSystemTrayIcon *icon, QObject *parent)
    : QObject(parent)
    , m_rows(rows)
    , m_icon(icon)
{
    connect(&rows, &EntryRows::summaryChanged, this, &TrayToolTip::update);
}

QString TrayToolTip::text(const EntrySummary &summary)
{
    const int done = summary.count(RowState::Done);
    const int converting = summary.running();
    const int waiting = summary.count(RowState::Waiting);
    if (done + converting + waiting == 0)
        return ProgramName;
    const auto part = [](const QString &label, int count) { return Translate(label) + QLatin1Char(' ') + QString::number(count); };
    // Two rows done, one running and three waiting give, untranslated, a second line of "Done: 2,
    // Converting: 1, Waiting: 3".
    QString text = ProgramName + QLatin1Char('\n') + part(DoneText, done) + QStringLiteral(", ")
                   + part(ConvertingText, converting) + QStringLiteral(", ") + part(WaitingText, waiting);
    // A negative value stands for no estimate and leaves the third line out; zero seconds still
    // gets one.
    if (const qint64 longest = summary.longestRemainingSeconds(); longest >= 0)
        text += QLatin1Char('\n') + EntryRows::estimateText(longest);
    return text;
}

void TrayToolTip::update()
{
    const QString tip = text(m_rows.summary());
    // A summary can change without altering the text, so the icon is touched only for a different
    // one.
    if (m_icon->toolTip() != tip)
        m_icon->setToolTip(tip);
}
