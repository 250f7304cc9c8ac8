#include "ui/widgets/directoryedit.h"

#include "ui/uiresources.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QIcon>
#include <QKeyEvent>
#include <QToolButton>

DirectoryEdit::DirectoryEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_chooser([](QWidget *owner, const QString &prompt, const QString &start) {
        return QFileDialog::getExistingDirectory(owner, prompt, start,
                                                 QFileDialog::ShowDirsOnly);
    })
{
    // The edit takes typed or chosen folders only; dropped files are not taken.
    setAcceptDrops(false);
    InitUiResources();
    // The program's own folder picture: the platform's would be looked up in the
    // icon theme, which searches the disk while the window is built.
    m_browse = addAction(QIcon(QStringLiteral(":/pictures/folder.svg")), QLineEdit::TrailingPosition);
    m_browse->setObjectName(QStringLiteral("JvDirectoryEdit1Browse"));
    m_browse->setToolTip(m_prompt);
    connect(m_browse, &QAction::triggered, this, &DirectoryEdit::browse);
}

void DirectoryEdit::setPrompt(const QString &prompt)
{
    m_prompt = prompt;
    m_browse->setToolTip(prompt);
}

void DirectoryEdit::setBrowseName(const QString &name)
{
    // The edit makes a button of its own for the action; a caption on the action
    // would show on it.
    for (QToolButton *button : findChildren<QToolButton *>()) {
        if (button->defaultAction() == m_browse)
            button->setAccessibleName(name);
    }
}

void DirectoryEdit::browse()
{
    const QString chosen = m_chooser ? m_chooser(window(), m_prompt, text()) : QString();
    if (!chosen.isEmpty())
        setText(QDir::toNativeSeparators(chosen));
}

void DirectoryEdit::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_F4 && modifiers == Qt::NoModifier)
        || (event->key() == Qt::Key_Down && modifiers == Qt::AltModifier)) {
        browse();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
