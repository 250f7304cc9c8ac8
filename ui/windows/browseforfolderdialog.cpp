/*
 * Adapts Qt's file dialog to picking one folder, with a text above its contents. The constructor
 * turns the native dialog off before it looks for the button and the grid, because those belong to
 * Qt's own widget version. getFolder() creates the dialog, runs it and reads the result.
 */
#include "ui/windows/browseforfolderdialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

#include <vector>

namespace {
// Moves every item of the grid one row down, leaving the top row free.
void freeTopRow(QGridLayout *grid)
{
    struct Placed
    {
        QLayoutItem *item;
        int row, column, rowSpan, columnSpan;
    };
    std::vector<Placed> placed;
    // Taking an item moves the later ones down, so index 0 is the next one each time, and its
    // position must be read before it is taken. The grid is emptied fully before anything goes
    // back, since an item added inside this loop would keep the count above zero.
    while (grid->count() > 0) {
        Placed p{};
        grid->getItemPosition(0, &p.row, &p.column, &p.rowSpan, &p.columnSpan);
        p.item = grid->takeAt(0);
        placed.push_back(p);
    }
    for (const Placed &p : placed)
        grid->addItem(p.item, p.row + 1, p.column, p.rowSpan, p.columnSpan);
}
}

BrowseForFolderDialog::BrowseForFolderDialog(QWidget *parent)
    : QFileDialog(parent)
    , m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("JvBrowseForFolderDialog1"));
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly);
    // A read-only view offers no new folder, also not in its context menu.
    setOption(QFileDialog::ReadOnly);
    if (auto *newFolder = findChild<QToolButton *>(QStringLiteral("newFolderButton")))
        newFolder->hide();

    m_status->setObjectName(QStringLiteral("statusText"));
    m_status->setWordWrap(true);
    if (auto *grid = qobject_cast<QGridLayout *>(layout())) {
        freeTopRow(grid);
        grid->addWidget(m_status, 0, 0, 1, grid->columnCount());
    }
}

void BrowseForFolderDialog::setStatusText(const QString &text)
{
    m_status->setText(text);
}

QString BrowseForFolderDialog::statusText() const
{
    return m_status->text();
}

QString BrowseForFolderDialog::getFolder(QWidget *parent, const QString &statusText)
{
    BrowseForFolderDialog dialog(parent);
    dialog.setStatusText(statusText);
    // Accepting with nothing selected counts as cancelled, which also keeps constFirst() off an
    // empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}
