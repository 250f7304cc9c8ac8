#include "engine/videogridmodel.h"

VideoGridModel::VideoGridModel(int columnCount, int keyColumn, QObject *parent)
    : QAbstractTableModel(parent)
    , m_columnCount(columnCount)
    , m_keyColumn(keyColumn)
{
}

int VideoGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int VideoGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columnCount;
}

QVariant VideoGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !validCell(index.row(), index.column()))
        return {};
    const Row &row = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return row.text[size_t(index.column())];
    case Qt::DecorationRole: {
        const QImage &picture = row.picture[size_t(index.column())];
        return picture.isNull() ? QVariant() : QVariant(picture);
    }
    case StateRole:
        return QVariant::fromValue(row.state);
    case VideoIdRole:
        return row.text[size_t(m_keyColumn)];
    case Qt::ToolTipRole: {
        const QString &hint = row.hint[size_t(index.column())];
        return hint.isEmpty() ? QVariant() : QVariant(hint);
    }
    default:
        return {};
    }
}

bool VideoGridModel::moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                              const QModelIndex &destinationParent, int destinationChild)
{
    const int rows = rowCount();
    if (sourceParent.isValid() || destinationParent.isValid() || count <= 0 || sourceRow < 0
        || sourceRow + count > rows || destinationChild < 0 || destinationChild > rows
        || (destinationChild >= sourceRow && destinationChild <= sourceRow + count))
        return false;
    if (!beginMoveRows({}, sourceRow, sourceRow + count - 1, {}, destinationChild))
        return false;
    const auto first = m_rows.begin() + sourceRow;
    const auto last = first + count;
    if (destinationChild < sourceRow)
        std::rotate(m_rows.begin() + destinationChild, first, last);
    else
        std::rotate(first, last, m_rows.begin() + destinationChild);
    m_indexValid = false;
    endMoveRows();
    return true;
}

bool VideoGridModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || row + count > rowCount())
        return false;
    beginRemoveRows({}, row, row + count - 1);
    m_rows.erase(m_rows.begin() + row, m_rows.begin() + row + count);
    m_indexValid = false;
    endRemoveRows();
    return true;
}

int VideoGridModel::appendRow()
{
    const int row = rowCount();
    beginInsertRows({}, row, row);
    m_rows.emplace_back(m_columnCount);
    endInsertRows();
    return row;
}

void VideoGridModel::clear()
{
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    m_rowByVideoId.clear();
    m_indexValid = true;
    endResetModel();
}

QString VideoGridModel::text(int row, int column) const
{
    return validCell(row, column) ? m_rows[size_t(row)].text[size_t(column)] : QString();
}

bool VideoGridModel::setText(int row, int column, const QString &text)
{
    if (!validCell(row, column))
        return false;
    QString &cell = m_rows[size_t(row)].text[size_t(column)];
    if (cell == text)
        return true;
    if (column == m_keyColumn) {
        if (m_indexValid) {
            if (m_rowByVideoId.value(cell, -1) == row)
                m_rowByVideoId.remove(cell);
            if (!m_rowByVideoId.contains(text) || m_rowByVideoId.value(text) > row)
                m_rowByVideoId.insert(text, row);
        }
    }
    cell = text;
    cellChanged(row, column, Qt::DisplayRole);
    setHint(row, column, {});
    return true;
}

int VideoGridModel::number(int row, int column) const
{
    return text(row, column).toInt();
}

bool VideoGridModel::setNumber(int row, int column, qint64 value)
{
    return setText(row, column, QString::number(value));
}

QImage VideoGridModel::picture(int row, int column) const
{
    return validCell(row, column) ? m_rows[size_t(row)].picture[size_t(column)] : QImage();
}

bool VideoGridModel::setPicture(int row, int column, const QImage &picture)
{
    if (!validCell(row, column))
        return false;
    m_rows[size_t(row)].picture[size_t(column)] = picture;
    cellChanged(row, column, Qt::DecorationRole);
    return true;
}

QString VideoGridModel::hint(int row, int column) const
{
    return validCell(row, column) ? m_rows[size_t(row)].hint[size_t(column)] : QString();
}

bool VideoGridModel::setHint(int row, int column, const QString &hint)
{
    if (!validCell(row, column))
        return false;
    QString &cell = m_rows[size_t(row)].hint[size_t(column)];
    if (cell != hint) {
        cell = hint;
        cellChanged(row, column, Qt::ToolTipRole);
    }
    return true;
}

RowState VideoGridModel::state(int row) const
{
    return row >= 0 && row < rowCount() ? m_rows[size_t(row)].state : RowState::Probing;
}

bool VideoGridModel::setState(int row, RowState state)
{
    if (row < 0 || row >= rowCount())
        return false;
    if (m_rows[size_t(row)].state != state) {
        m_rows[size_t(row)].state = state;
        emit dataChanged(index(row, 0), index(row, m_columnCount - 1), {StateRole});
    }
    return true;
}

int VideoGridModel::GetRowbyVideoID(const QString &videoId) const
{
    if (!m_indexValid) {
        m_rowByVideoId.clear();
        // Walk upward from the last row so that the first matching row wins.
        for (int row = rowCount() - 1; row >= 0; --row)
            m_rowByVideoId.insert(m_rows[size_t(row)].text[size_t(m_keyColumn)], row);
        m_indexValid = true;
    }
    return m_rowByVideoId.value(videoId, -1);
}

bool VideoGridModel::validCell(int row, int column) const
{
    return row >= 0 && row < rowCount() && column >= 0 && column < m_columnCount;
}

void VideoGridModel::cellChanged(int row, int column, int role)
{
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell, {role});
}
