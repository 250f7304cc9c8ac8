/*
 * A line edit for a folder path with a browse button inside its trailing end. The button calls the
 * stored chooser function, by default the system's folder dialog, and puts the result into the
 * edit. One prompt serves as both the dialog's title and the button's tooltip.
 */
#include "ui/directoryedit.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QPainter>
#include <QStyle>

namespace {
QIcon folderIcon(const QWidget *widget)
{
    return widget->style()->standardIcon(QStyle::SP_DirOpenIcon, nullptr, widget);
}
}

DirectoryEdit::DirectoryEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_chooser([](QWidget *owner, const QString &prompt, const QString &start) {
        return QFileDialog::getExistingDirectory(owner, prompt, start,
                                                 QFileDialog::ShowDirsOnly);
    })
{
    // The edit takes typed or chosen folders only; dropped files are not taken.
    setAcceptDrops(false);
    m_browse = addAction(folderIcon(this), QLineEdit::TrailingPosition);
    m_browse->setObjectName(QStringLiteral("JvDirectoryEdit1Browse"));
    m_browse->setToolTip(m_prompt);
    connect(m_browse, &QAction::triggered, this, &DirectoryEdit::browse);
}

void DirectoryEdit::setPrompt(const QString &prompt)
{
    m_prompt = prompt;
    m_browse->setToolTip(prompt);
}

void DirectoryEdit::browse()
{
    // The present text is where the dialog starts. A cancelled dialog gives an empty string, as
    // does an unset chooser, and the text then stays.
    const QString chosen = m_chooser ? m_chooser(window(), m_prompt, text()) : QString();
    if (!chosen.isEmpty())
        setText(QDir::toNativeSeparators(chosen));
}
