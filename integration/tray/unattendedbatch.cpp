/*
 * Builds the helpers around the engine's rows and joins both ends of the chain: the engine's
 * listFinished reaches the chosen action, and that action's quitRequested runs the tray's own
 * exit.
 */
#include "integration/tray/unattendedbatch.h"

#include "engine/conversionengine.h"
#include "integration/tray/trayicon.h"

#include <QAction>
#include <QMenu>

UnattendedBatch::UnattendedBatch(ConversionEngine &engine, TrayIcon &tray, QObject *parent)
    : QObject(parent)
    , m_inhibitor(TrayToolTip::ProgramName)
    , m_keepAwake(engine.rows(), m_inhibitor)
    , m_launcher(engine.rows())
    , m_toolTip(engine.rows(), tray.icon())
    , m_whenDone(tray.PopupMenu1()->parentWidget())
{
    // Above "Exit", in a group of its own.
    QMenu *menu = tray.PopupMenu1();
    QAction *exitSeparator = menu->findChild<QAction *>(QStringLiteral("N2"));
    // Without the separator the submenu goes directly before Exit.
    QAction *before = exitSeparator ? exitSeparator : tray.Exit1();
    menu->insertMenu(before, m_whenDone.menu());
    // Goes in front of the submenu just inserted, giving the order separator, "When done", N2,
    // Exit.
    menu->insertSeparator(m_whenDone.menu()->menuAction());
    // Texts follow the language of the moment the menu opens.
    connect(menu, &QMenu::aboutToShow, &m_whenDone, &WhenDoneAction::retranslate);

    connect(&engine, &ConversionEngine::listFinished, &m_whenDone, &WhenDoneAction::listFinished);
    connect(&m_whenDone, &WhenDoneAction::quitRequested, &tray, &TrayIcon::Exit1Click);
}
