#pragma once

#include <QString>

class ConversionEngine;
class Desktop;

// Asks before an action of the user ends conversions that run or wait: quitting,
// emptying the list, removing a running slide. The safe answer is No; Yes stops
// the conversions it asked about, and the caller goes on with the action.
class StopConfirmation
{
public:
    StopConfirmation(ConversionEngine &engine, Desktop &desktop)
        : m_engine(engine), m_desktop(desktop) { }

    // Each is true when the action may go on: nothing ran or waited, or the user said Yes.
    bool confirmQuit();
    bool confirmEmptyList();
    bool confirmRemove(const QString &videoId);

    static QString QuitQuestion(int active);
    static QString EmptyListQuestion(int active);
    static QString RemoveRunningQuestion();

private:
    bool confirmStopAll(const QString &question);

    ConversionEngine &m_engine;
    Desktop &m_desktop;
};
