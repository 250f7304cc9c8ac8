/*
 * Builds the context menu of one slide and reports the picked entry through the signal chosen. The
 * row's state is read once in the constructor, so the entries do not follow later changes and a
 * new menu is needed for each opening.
 */
#include "ui/slides/slidecontextmenu.h"

#include "i18n/translate.h"

#include <QAction>

namespace {
// The order here is the order in the menu.
constexpr SlideContextMenu::Choice AllChoices[] = {
    SlideContextMenu::Choice::ConvertAgain,
    SlideContextMenu::Choice::Stop,
    SlideContextMenu::Choice::Play,
    SlideContextMenu::Choice::ShowInFolder,
    SlideContextMenu::Choice::Remove,
    SlideContextMenu::Choice::CopyPath,
};
}

// The English text is also the action's object name, by which action() finds it in any interface
// language, so the texts must differ from each other.
QString SlideContextMenu::EnglishText(Choice choice)
{
    switch (choice) {
    case Choice::ConvertAgain: return QStringLiteral("Convert again");
    case Choice::Stop: return QStringLiteral("Stop");
    case Choice::Play: return QStringLiteral("Play");
    case Choice::ShowInFolder: return QStringLiteral("Show in folder");
    case Choice::Remove: return QStringLiteral("Remove");
    case Choice::CopyPath: return QStringLiteral("Copy path");
    }
    return {};
}

SlideContextMenu::SlideContextMenu(RowState state, bool hasOutput, QWidget *parent)
    : QMenu(parent)
{
    setObjectName(QStringLiteral("slideContextMenu"));
    const bool probing = state == RowState::Probing;
    for (const Choice choice : AllChoices) {
        // What the conversion does, then what the file is.
        if (choice == Choice::ShowInFolder)
            addSeparator();
        QAction *item = addAction(Translate(EnglishText(choice)));
        item->setObjectName(EnglishText(choice));
        connect(item, &QAction::triggered, this, [this, choice] { emit chosen(choice); });
        switch (choice) {
        // Converting again is barred while the row is probed or active; Stop is open only while it
        // is active.
        case Choice::ConvertAgain:
            item->setEnabled(!probing && !IsActive(state));
            break;
        case Choice::Stop:
            item->setEnabled(IsActive(state));
            break;
        case Choice::Play:
            // A finished row whose output is absent cannot be played.
            item->setEnabled(state == RowState::Done && hasOutput);
            break;
        case Choice::ShowInFolder:
        case Choice::Remove:
        case Choice::CopyPath:
            break;
        }
    }
}

QAction *SlideContextMenu::action(Choice choice) const
{
    return findChild<QAction *>(EnglishText(choice));
}
