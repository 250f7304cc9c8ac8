#pragma once

#include <QDBusConnection>
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QWidget;

// What happens when the list is done: nothing, quit, suspend or shut down. The
// choice lives only until the program ends. Suspend and shut down wait out a notice
// that the user can cancel, then ask logind on the system bus.
class WhenDoneAction : public QObject
{
    Q_OBJECT

public:
    enum class Choice {
        Nothing,
        Quit,
        Suspend,
        ShutDown
    };
    Q_ENUM(Choice)

    // The English texts, translated when shown.
    static const QString MenuText;
    static const QString NothingText;
    static const QString QuitText;
    static const QString SuspendText;
    static const QString ShutDownText;
    static const QString SuspendNoticeText;
    static const QString ShutDownNoticeText;
    static const QString CancelText;

    static constexpr int DefaultNoticeSeconds = 60;

    explicit WhenDoneAction(QWidget *window, QObject *parent = nullptr);
    ~WhenDoneAction() override;

    // The submenu of the choices.
    QMenu *menu() const { return m_menu; }
    Choice choice() const { return m_choice; }
    void setChoice(Choice choice);

    // Replaces the system bus and the length of the notice (tests).
    void setSystemBus(const QDBusConnection &bus) { m_systemBus = bus; }
    void setNoticeSeconds(int seconds) { m_noticeSeconds = seconds; }
    void setSecondMs(int ms) { m_countdown.setInterval(ms); }

    // The list is done: carries out the choice.
    void listFinished();
    // The notice counting down to a suspend or shut down, while it shows.
    QDialog *notice() const { return m_notice; }
    void cancel();
    // Writes the menu's texts in the language of now.
    void retranslate();

signals:
    // Quit was chosen: the program ends as a close by the user ends it.
    void quitRequested();
    // logind was asked to suspend or power off (its method's name).
    void powerRequested(const QString &method);

private:
    void countDown();
    void showNotice();
    void callLogind();
    QString noticeText() const;

    QWidget *m_window;
    QMenu *m_menu;
    QActionGroup *m_group;
    QAction *m_nothing;
    QAction *m_quit;
    QAction *m_suspend;
    QAction *m_shutDown;
    Choice m_choice = Choice::Nothing;
    QDBusConnection m_systemBus;
    int m_noticeSeconds = DefaultNoticeSeconds;
    int m_secondsLeft = 0;
    // The choice the running notice carries out.
    Choice m_pending = Choice::Nothing;
    QTimer m_countdown;
    QPointer<QDialog> m_notice;
    QLabel *m_noticeLabel = nullptr;
};
