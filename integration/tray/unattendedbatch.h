#pragma once

#include "integration/bus/keepawakewhileconverting.h"
#include "integration/bus/launcherentry.h"
#include "integration/bus/sleepinhibitor.h"
#include "integration/tray/traytooltip.h"
#include "integration/tray/whendoneaction.h"

#include <QObject>

class ConversionEngine;
class TrayIcon;

// What lets a list run with nobody watching: the computer stays awake while
// files convert or wait, the taskbar and the tray icon show how far the list
// is, and the chosen action follows when it is done. The choice sits in the
// tray icon's menu.
class UnattendedBatch : public QObject
{
    Q_OBJECT

public:
    UnattendedBatch(ConversionEngine &engine, TrayIcon &tray, QObject *parent = nullptr);

    SleepInhibitor &sleepInhibitor() { return m_inhibitor; }
    LauncherEntry &launcherEntry() { return m_launcher; }
    TrayToolTip &toolTip() { return m_toolTip; }
    WhenDoneAction &whenDone() { return m_whenDone; }

private:
    SleepInhibitor m_inhibitor;
    KeepAwakeWhileConverting m_keepAwake;
    LauncherEntry m_launcher;
    TrayToolTip m_toolTip;
    WhenDoneAction m_whenDone;
};
