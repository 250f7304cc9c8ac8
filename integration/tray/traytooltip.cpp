#include "integration/tray/traytooltip.h"

#include "engine/entryrows.h"
#include "i18n/translate.h"

#include <QSystemTrayIcon>
#include <algorithm>

const QString TrayToolTip::ProgramName = QStringLiteral("Orvanta Free Video Converter");
const QString TrayToolTip::DoneText = QStringLiteral("Done:");
const QString TrayToolTip::ConvertingText = QStringLiteral("Converting:");
const QString TrayToolTip::WaitingText = QStringLiteral("Waiting:");

TrayToolTip::TrayToolTip(EntryRows &rows, QSystemTrayIcon *icon, QObject *parent)
    : QObject(parent)
    , m_rows(rows)
    , m_icon(icon)
{
    connect(&rows, &EntryRows::entryChanged, this, &TrayToolTip::update);
    connect(&rows.model(), &QAbstractItemModel::rowsRemoved, this, &TrayToolTip::update);
    connect(&rows.model(), &QAbstractItemModel::modelReset, this, &TrayToolTip::update);
}

QString TrayToolTip::text(const EntryRows &rows)
{
    int done = 0;
    int converting = 0;
    int waiting = 0;
    qint64 longest = -1;
    for (int row = 0; row < rows.count(); ++row) {
        switch (rows.stateAt(row)) {
        case RowState::Done:
            ++done;
            break;
        case RowState::Starting:
        case RowState::Running:
            ++converting;
            longest = std::max(longest, rows.remainingSeconds(rows.videoIdAt(row)));
            break;
        case RowState::Waiting:
            ++waiting;
            break;
        default:
            break;
        }
    }
    if (done + converting + waiting == 0)
        return ProgramName;
    const auto part = [](const QString &label, int count) { return Translate(label) + QLatin1Char(' ') + QString::number(count); };
    QString text = ProgramName + QLatin1Char('\n') + part(DoneText, done) + QStringLiteral(", ")
        + part(ConvertingText, converting) + QStringLiteral(", ") + part(WaitingText, waiting);
    if (longest >= 0)
        text += QLatin1Char('\n') + EntryRows::estimateText(longest);
    return text;
}

void TrayToolTip::update()
{
    const QString tip = text(m_rows);
    if (m_icon->toolTip() != tip)
        m_icon->setToolTip(tip);
}
