/*
 * Carries out the menu's choice once the list is done. Quit is passed on at once as a signal,
 * while suspend and shut down first open a notice and start a timer. Each tick runs countDown(),
 * which rewrites the notice until the time is up and then calls logind without waiting for the
 * answer. cancel() stops the timer, and a running timer is what marks an action as still open to
 * cancelling.
 */
#include "integration/tray/whendoneaction.h"

#include "i18n/translate.h"
#include "integration/bus/logind.h"
#include "shell/log.h"

#include <QAction>
#include <QActionGroup>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

const QString WhenDoneAction::MenuText = QStringLiteral("When done");
const QString WhenDoneAction::NothingText = QStringLiteral("Do nothing");
const QString WhenDoneAction::QuitText = QStringLiteral("Quit");
const QString WhenDoneAction::SuspendText = QStringLiteral("Suspend");
const QString WhenDoneAction::ShutDownText = QStringLiteral("Shut down");
const QString WhenDoneAction::SuspendNoticeText = QStringLiteral("All files are done. The computer will suspend in (seconds):");
const QString WhenDoneAction::ShutDownNoticeText = QStringLiteral("All files are done. The computer will shut down in (seconds):");
const QString WhenDoneAction::CancelText = QStringLiteral("Cancel");

namespace {
// Bounds the wait for logind's reply; when it runs out, the call ends as an error and is logged
// like a refusal.
constexpr int LogindTimeoutMs = 5000;
} // namespace

WhenDoneAction::WhenDoneAction(QWidget *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_menu(new QMenu(window))
    , m_group(new QActionGroup(this))
    , m_systemBus(QDBusConnection::systemBus())
{
    const auto addChoice = [this](Choice choice) {
        QAction *action = m_menu->addAction(QString());
        action->setCheckable(true);
        m_group->addAction(action);
        // Setting the check mark from code does not emit triggered, so setChoice() has to store
        // m_choice itself.
        connect(action, &QAction::triggered, this, [this, choice] { m_choice = choice; });
        return action;
    };
    m_nothing = addChoice(Choice::Nothing);
    m_quit = addChoice(Choice::Quit);
    m_suspend = addChoice(Choice::Suspend);
    m_shutDown = addChoice(Choice::ShutDown);
    m_nothing->setChecked(true);
    m_countdown.setInterval(1000);
    connect(&m_countdown, &QTimer::timeout, this, &WhenDoneAction::countDown);
    // The actions were created with empty texts and get their first ones here.
    retranslate();
}

WhenDoneAction::~WhenDoneAction()
{
    // The notice is a child of the window, not of this object, so it would otherwise outlive it.
    // The pointer is null once the notice is gone, and deleting null does nothing.
    delete m_notice;
}

void WhenDoneAction::setChoice(Choice choice)
{
    m_choice = choice;
    // Must keep the order of the Choice enumerators, whose values serve as the index: Suspend is 2
    // and picks m_suspend.
    const QList<QAction *> actions{m_nothing, m_quit, m_suspend, m_shutDown};
    actions[int(choice)]->setChecked(true);
}

void WhenDoneAction::retranslate()
{
    m_menu->setTitle(Translate(MenuText));
    m_nothing->setText(Translate(NothingText));
    m_quit->setText(Translate(QuitText));
    m_suspend->setText(Translate(SuspendText));
    m_shutDown->setText(Translate(ShutDownText));
}

void WhenDoneAction::listFinished()
{
    switch (m_choice) {
    case Choice::Nothing:
        return;
    case Choice::Quit:
        emit quitRequested();
        return;
    case Choice::Suspend:
    case Choice::ShutDown:
        // A notice already counting keeps its own time.
        if (m_notice)
            return;
        // Copied so that picking another menu item during the countdown does not change what this
        // notice announces and does. Both values must be set before showNotice(), whose label text
        // reads them.
        m_pending = m_choice;
        m_secondsLeft = m_noticeSeconds;
        showNotice();
        m_countdown.start();
        return;
    }
}

QString WhenDoneAction::noticeText() const
{
    return Translate(m_pending == Choice::Suspend ? SuspendNoticeText : ShutDownNoticeText) + QLatin1Char(' ')
           + QString::number(m_secondsLeft);
}

void WhenDoneAction::showNotice()
{
    // Not modal: the program stays usable, and whoever is at the computer can
    // still stop it from the notice.
    auto *notice = new QDialog(m_window, Qt::Dialog | Qt::WindowStaysOnTopHint);
    // Closing destroys the dialog, which clears the QPointer m_notice and so lets a later list
    // open a new notice.
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->setWindowTitle(Translate(MenuText));
    auto *layout = new QVBoxLayout(notice);
    m_noticeLabel = new QLabel(noticeText(), notice);
    m_noticeLabel->setWordWrap(true);
    layout->addWidget(m_noticeLabel);
    auto *buttons = new QDialogButtonBox(notice);
    QPushButton *cancelButton = buttons->addButton(Translate(CancelText), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(cancelButton, &QPushButton::clicked, this, &WhenDoneAction::cancel);
    // Closing the notice counts as a cancel.
    connect(notice, &QDialog::rejected, this, &WhenDoneAction::cancel);
    m_notice = notice;
    notice->show();
}

void WhenDoneAction::cancel()
{
    // Closing the notice below emits rejected, which leads back here. The timer is stopped by
    // then, so the second call returns and the cancel is logged once.
    if (!m_countdown.isActive())
        return;
    m_countdown.stop();
    WriteLog(QStringLiteral("Inf - The action after the list was cancelled"));
    if (m_notice)
        m_notice->close();
}

void WhenDoneAction::countDown()
{
    // With 60 seconds the notice opens at 60, the first tick shows 59 and the sixtieth reaches 0
    // and acts. A start value of 0 or 1 acts on the first tick.
    --m_secondsLeft;
    if (m_secondsLeft > 0) {
        // The label belongs to the dialog and its plain pointer is valid only while the notice
        // exists.
        if (m_notice)
            m_noticeLabel->setText(noticeText());
        return;
    }
    m_countdown.stop();
    if (m_notice) {
        // This close is not a cancel, so the dialog's rejected signal is cut off from cancel()
        // first.
        m_notice->disconnect(this);
        m_notice->close();
    }
    callLogind();
}

void WhenDoneAction::callLogind()
{
    // Only a suspend or shut down starts the countdown, so anything but Suspend means power off
    // here.
    const QString method = m_pending == Choice::Suspend ? Logind::Suspend : Logind::PowerOff;
    WriteLog(QStringLiteral("Inf - The list is done; asking the system to ") + method);
    QDBusMessage call = Logind::managerCall(method);
    call << false; // not interactive: no password prompt at an empty desk
    auto *watcher = new QDBusPendingCallWatcher(m_systemBus.asyncCall(call, LogindTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [method](QDBusPendingCallWatcher *answered) {
        answered->deleteLater();
        const QDBusPendingReply<> reply = *answered;
        if (reply.isError())
            WriteLog(QStringLiteral("Err - The system refused to ") + method + QStringLiteral(": ")
                     + reply.error().message());
    });
    // Sent as soon as the call is on its way, before any reply, so it does not tell that logind
    // agreed.
    emit powerRequested(method);
}
