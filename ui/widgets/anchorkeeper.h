#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

// Keeps child widgets at their designed distance to the edges of their parent.
// A widget placed at design coordinates inside a parent of design size keeps the
// distance to every anchored edge when the parent is resized; anchored to both
// opposite edges it stretches. Design size and place are taken when keep() is called.
class AnchorKeeper : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void keep(QWidget *widget, Qt::Edges edges);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry
    {
        QPointer<QWidget> widget;
        QObject *parent = nullptr;
        QRect design;
        QSize parentDesign;
        Qt::Edges edges;
    };

    void apply(const Entry &entry) const;

    std::vector<Entry> m_entries;
};
