#include "ui/widgets/dropdownlist.h"

#include <QAbstractItemView>
#include <QScrollBar>
#include <QStyleOptionViewItem>

void DropDownList::showPopup()
{
    QAbstractItemView *list = view();
    int widest = -1;
    int textWidth = 0;
    const QFontMetrics metrics(list->font());
    for (int row = 0; row < count(); ++row) {
        const int width = metrics.horizontalAdvance(itemText(row));
        if (width > textWidth) {
            textWidth = width;
            widest = row;
        }
    }
    if (widest >= 0) {
        // The item's room as the list's painter sees it: the text and the insets
        // of its style (a menu-like list keeps a column for the check mark).
        QStyleOptionViewItem option;
        option.font = list->font();
        option.fontMetrics = metrics;
        option.rect = QRect(0, 0, textWidth, metrics.height());
        const QModelIndex index = model()->index(widest, modelColumn(), rootModelIndex());
        int width = std::max(textWidth, list->itemDelegate()->sizeHint(option, index).width())
                    + 2 * list->frameWidth();
        if (count() > maxVisibleItems())
            width += list->verticalScrollBar()->sizeHint().width();
        // The open list is as wide as the box or wider, never narrower.
        list->setMinimumWidth(width);
    }
    QComboBox::showPopup();
}
