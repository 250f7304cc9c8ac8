#include "engine/entryrows.h"

#include "engine/gridcolumn.h"
#include "engine/statewords.h"
#include "i18n/translate.h"

#include <algorithm>
#include <utility>

namespace {
// The action cell's text: the state word the Parts' rows carry.
QString stateWordOf(RowState state)
{
    switch (ActionOf(state)) {
    case RowAction::None:
        return StateWord::Probing;
    case RowAction::Convert:
        return StateWord::Convert;
    case RowAction::Stop:
        return StateWord::StopConv;
    case RowAction::Play:
        return StateWord::Play;
    }
    return StateWord::Probing;
}
}

EntryRows::EntryRows(QObject *parent)
    : QObject(parent)
    , m_model(GridColumnCount, nx_video_ID)
{
    // Slides carry their position, counted from 1, as rows are added, removed and moved.
    connect(&m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int) { renumberFrom(first); });
    connect(&m_model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int) { renumberLater(first); });
    connect(&m_model, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int start, int, const QModelIndex &, int row) {
                renumberFrom(std::min(start, row));
            });
}

void EntryRows::addEntry(const QString &videoId, const QString &fileName, qint64 fileSize)
{
    const int row = m_model.appendRow();
    m_model.setText(row, nx_poza_yt, QStringLiteral("0"));
    m_model.setText(row, nx_nume_video, fileName);
    m_model.setText(row, nx_quality, Translate(StatusText::GettingDetails));
    m_model.setText(row, NxProgressColumn1, QStringLiteral("0"));
    m_model.setText(row, nx_file_size, QString());
    m_model.setText(row, nx_download_image, StateWord::Probing);
    m_model.setText(row, nx_delete_image, QStringLiteral("0"));
    m_model.setNumber(row, nx_quality_no, 0);
    m_model.setText(row, nx_video_ID, videoId);
    // The hidden size column holds only the low 32 bits, as a signed value.
    m_model.setNumber(row, nx_video_size, qint32(quint32(quint64(fileSize) & 0xffffffffu)));
    announce(videoId, row);
}

void EntryRows::markProbed(const QString &videoId, const QString &detailsLine, const QImage &thumbnail,
                           const QImage &actionPicture)
{
    change(videoId, [&](int row) {
        m_model.setText(row, nx_quality, detailsLine);
        m_model.setPicture(row, nx_download_image, actionPicture);
        setState(row, RowState::Ready);
        if (!thumbnail.isNull())
            m_model.setPicture(row, nx_poza_yt, thumbnail);
    });
}

void EntryRows::markReady(const QString &videoId)
{
    change(videoId, [this](int row) { setState(row, RowState::Ready); });
}

void EntryRows::markWaiting(const QString &videoId)
{
    change(videoId, [&](int row) {
        setPercent(row, 0);
        setStatus(row, Translate(StatusText::Waiting));
        setState(row, RowState::Waiting);
    });
}

void EntryRows::markStarting(const QString &videoId)
{
    // The status line keeps saying the entry waits until the encoder is launched.
    change(videoId, [this](int row) { setState(row, RowState::Starting); });
}

void EntryRows::markRunning(const QString &videoId, std::optional<qint64> percent,
                            std::optional<qint64> remainingSeconds)
{
    change(videoId, [&](int row) {
        if (m_model.state(row) != RowState::Running) {
            m_remaining.remove(videoId);
            setPercent(row, 1);
            setStatus(row, Translate(StatusText::Converting));
            setState(row, RowState::Running);
        }
        if (percent)
            setPercent(row, *percent);
        if (remainingSeconds) {
            m_remaining.insert(videoId, *remainingSeconds);
            setStatus(row, estimateText(*remainingSeconds));
        }
    });
}

void EntryRows::markEnded(const QString &videoId, Ending ending, const QString &reason)
{
    change(videoId, [&](int row) {
        m_remaining.remove(videoId);
        switch (ending) {
        case Ending::Done:
            setPercent(row, 0);
            setStatus(row, Translate(StatusText::ReadyToPlay));
            setState(row, RowState::Done);
            break;
        case Ending::Stopped:
            setPercent(row, 0);
            setStatus(row, Translate(StatusText::Stopped));
            setState(row, RowState::Stopped);
            break;
        case Ending::Failed:
            setStatus(row, Translate(StatusText::Failed));
            m_model.setHint(row, nx_file_size, reason);
            setState(row, RowState::Failed);
            break;
        }
    });
}

void EntryRows::remove(const QString &videoId)
{
    const int row = rowOf(videoId);
    if (row >= 0)
        m_model.removeRow(row);
    m_remaining.remove(videoId);
}

void EntryRows::clear()
{
    m_model.clear();
    m_remaining.clear();
}

RowState EntryRows::state(const QString &videoId) const
{
    return m_model.state(rowOf(videoId));
}

int EntryRows::percent(const QString &videoId) const
{
    return percentAt(rowOf(videoId));
}

qint64 EntryRows::remainingSeconds(const QString &videoId) const
{
    return m_remaining.value(videoId, -1);
}

QString EntryRows::failureReason(const QString &videoId) const
{
    const int row = rowOf(videoId);
    return m_model.state(row) == RowState::Failed ? m_model.hint(row, nx_file_size) : QString();
}

QString EntryRows::videoIdAt(int row) const
{
    return m_model.text(row, nx_video_ID);
}

int EntryRows::percentAt(int row) const
{
    return m_model.number(row, NxProgressColumn1);
}

QString EntryRows::estimateText(qint64 remainingSeconds)
{
    const qint64 hours = remainingSeconds / 3600;
    const QString label = Translate(StatusText::ReadyIn);
    if (hours == 0)
        return QStringLiteral("%1 %2 min %3 sec").arg(label).arg(remainingSeconds / 60).arg(remainingSeconds % 60);
    return QStringLiteral("%1 %2 h %3 min %4 sec")
        .arg(label)
        .arg(hours)
        .arg((remainingSeconds % 3600) / 60)
        .arg(remainingSeconds % 60);
}

void EntryRows::setState(int row, RowState state)
{
    // The action icon is drawn from the state, so the word and the state change in one step.
    m_model.setText(row, nx_download_image, stateWordOf(state));
    m_model.setState(row, state);
}

void EntryRows::setPercent(int row, qint64 percent)
{
    m_model.setNumber(row, NxProgressColumn1, percent);
}

void EntryRows::setStatus(int row, const QString &text)
{
    m_model.setText(row, nx_file_size, text);
}

void EntryRows::change(const QString &videoId, const std::function<void(int row)> &write)
{
    // A mark for an entry whose slide was removed changes nothing and tells no one.
    const int row = rowOf(videoId);
    if (row < 0)
        return;
    write(row);
    announce(videoId, row);
}

void EntryRows::announce(const QString &videoId, int row)
{
    emit entryChanged(videoId, m_model.state(row), percentAt(row), remainingSeconds(videoId));
}

void EntryRows::renumberFrom(int fromRow)
{
    for (int row = std::max(0, fromRow); row < m_model.rowCount(); ++row)
        m_model.setNumber(row, nx_count, row + 1);
}

void EntryRows::renumberLater(int fromRow)
{
    // Emptying a list removes its rows one at a time from the top; renumbering after
    // each removal would cost time quadratic in the length of the list.
    const bool scheduled = m_renumberFrom >= 0;
    m_renumberFrom = scheduled ? std::min(m_renumberFrom, fromRow) : fromRow;
    if (scheduled)
        return;
    QMetaObject::invokeMethod(this, [this] {
        const int from = std::exchange(m_renumberFrom, -1);
        renumberFrom(from);
    }, Qt::QueuedConnection);
}
