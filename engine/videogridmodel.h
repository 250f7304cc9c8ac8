#pragma once

#include "engine/gridcolumn.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QImage>
#include <array>
#include <vector>

// The grid's rows: the store of every entry's visible state. Each cell holds a
// text and, for picture columns, a picture. Rows are found by VideoID, never by
// position, since the user moves and removes them at any moment.
class VideoGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                  const QModelIndex &destinationParent, int destinationChild) override;
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

    // Appends a row of empty cells and returns its index.
    int appendRow();
    void clear();

    // Cell access by row and column index. Setters on a row that does not exist
    // change nothing and return false.
    QString text(int row, int column) const;
    bool setText(int row, int column, const QString &text);
    int number(int row, int column) const;
    bool setNumber(int row, int column, qint64 value);
    QImage picture(int row, int column) const;
    bool setPicture(int row, int column, const QImage &picture);
    // A hint that explains a cell's text, such as why a conversion failed. It belongs
    // to the text it was set for: a new text clears it.
    QString hint(int row, int column) const;
    bool setHint(int row, int column, const QString &hint);

    // Index of the first row whose VideoID cell equals videoId, or -1.
    int GetRowbyVideoID(const QString &videoId) const;

private:
    struct Row {
        std::array<QString, GridColumnCount> text;
        std::array<QImage, GridColumnCount> picture;
        std::array<QString, GridColumnCount> hint;
    };

    bool validCell(int row, int column) const;
    void cellChanged(int row, int column, int role);

    std::vector<Row> m_rows;
    // VideoID -> row, rebuilt lazily after rows move or disappear.
    mutable QHash<QString, int> m_rowByVideoId;
    mutable bool m_indexValid = true;
};
