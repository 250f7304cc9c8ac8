#pragma once

#include "engine/rowstate.h"

#include <QMenu>

class QAction;

// The menu of one slide (right click, Shift+F10, the Menu key): what can be done
// with its file in the state it is in now. Items that do not apply are shown
// disabled, so the menu keeps its shape from slide to slide.
class SlideContextMenu : public QMenu
{
    Q_OBJECT

public:
    enum class Choice {
        ConvertAgain,
        Stop,
        Play,
        ShowInFolder,
        Remove,
        CopyPath
    };

    // hasOutput: a done slide whose output can be played, shown and copied.
    SlideContextMenu(RowState state, bool hasOutput, QWidget *parent = nullptr);

    // The item of a choice; its object name is the choice's English text.
    QAction *action(Choice choice) const;
    static QString EnglishText(Choice choice);

signals:
    void chosen(SlideContextMenu::Choice choice);
};
