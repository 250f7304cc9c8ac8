#include "support/recordingdesktop.h"
#include "support/windowmanagerdisplay.h"
#include "ui/windows/modalwindowkeeper.h"
#include "ui/windows/taboutbox.h"
#include "ui/windows/tsettings_form.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QtTest>

#include <functional>
#include <initializer_list>
#include <memory>

namespace {

WindowManagerDisplay *display = nullptr;

enum class Kind {
    Settings,
    About,
    Message
};

std::unique_ptr<QWidget> makeModal(Kind kind, QWidget *owner, Desktop &desktop)
{
    std::unique_ptr<QWidget> window;
    switch (kind) {
    case Kind::Settings: window = std::make_unique<Tsettings_form>(owner); break;
    case Kind::About: window = std::make_unique<TAboutBox>(desktop, owner); break;
    case Kind::Message:
        window = std::make_unique<QMessageBox>(QMessageBox::Question, QStringLiteral("Orvanta"),
                                               QStringLiteral("2 conversions are running. Stop them and quit?"),
                                               QMessageBox::Yes | QMessageBox::No, owner);
        break;
    }
    // As exec() shows them.
    window->setWindowModality(Qt::ApplicationModal);
    return window;
}

// Notes whether any of the windows was ever minimised, as the application saw
// it. openbox minimises the whole group, and the one the keeper brings back first
// may be back before the application has read its state, so either of the two
// may be the one seen minimised.
class MinimiseWatch : public QObject
{
public:
    explicit MinimiseWatch(std::initializer_list<QWidget *> windows)
    {
        for (QWidget *window : windows)
            window->installEventFilter(this);
    }
    bool seen = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowStateChange
            && (static_cast<QWidget *>(watched)->windowState() & Qt::WindowMinimized))
            seen = true;
        return false;
    }
};

// Does what the minimise box of the window manager's title bar does, again until
// `minimised` holds. When the window manager hands the focus to the main window
// for a moment on the way, Qt passes it on to the modal window, and the window
// manager brings both back before the application has read that they were
// minimised; nothing of ours is tested by such a round.
bool minimiseUntil(QWidget *target, const std::function<bool()> &minimised)
{
    for (int round = 0; round < 5; ++round) {
        if (!display->xdotool({QStringLiteral("windowminimize"), QString::number(target->winId())}))
            return false;
        if (QTest::qWaitFor(minimised, 3000))
            return true;
        if (!QTest::qWaitFor([target] { return display->windowState(target->winId()) == "Normal"; }, 5000))
            return false;
    }
    return false;
}

} // namespace

// Modal windows under a real window manager: minimised by it, they come back
// with the main window instead of hiding the whole program.
class TestMinimisedDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void windowsBelongToTheMainWindow_data();
    void windowsBelongToTheMainWindow();
    void minimisedModalWindowComesBack_data();
    void minimisedModalWindowComesBack();
    void activatingTheMainWindowBringsBackTheModalWindow();

private:
    void showMain();
    std::unique_ptr<QMainWindow> m_main;
    RecordingDesktop m_desktop;
};

void TestMinimisedDialog::initTestCase()
{
    if (!display->running())
        QSKIP(qPrintable(QStringLiteral("no window manager to test with: ") + display->skipReason()));
}

void TestMinimisedDialog::init()
{
    m_main = std::make_unique<QMainWindow>();
    m_main->setWindowTitle(QStringLiteral("main"));
    m_main->resize(600, 400);
}

void TestMinimisedDialog::cleanup()
{
    m_main.reset();
}

void TestMinimisedDialog::showMain()
{
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get(), 20000));
    QTRY_COMPARE(display->windowState(m_main->winId()), QByteArray("Normal"));
}

void TestMinimisedDialog::windowsBelongToTheMainWindow_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("settings window") << int(Kind::Settings);
    QTest::newRow("About window") << int(Kind::About);
    QTest::newRow("message box") << int(Kind::Message);
}

void TestMinimisedDialog::windowsBelongToTheMainWindow()
{
    QFETCH(int, kind);
    showMain();
    std::unique_ptr<QWidget> modal = makeModal(Kind(kind), m_main.get(), m_desktop);
    modal->show();
    QVERIFY(QTest::qWaitForWindowExposed(modal.get(), 20000));
    // Window managers keep a transient window with its owner, above it.
    const QByteArray transientFor = display->windowProperty(modal->winId(), "WM_TRANSIENT_FOR");
    QVERIFY2(transientFor.contains("0x" + QByteArray::number(quint64(m_main->winId()), 16)), transientFor);
}

void TestMinimisedDialog::minimisedModalWindowComesBack_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("minimiseMain"); // else the modal window itself

    QTest::newRow("settings window minimised") << int(Kind::Settings) << false;
    QTest::newRow("About window minimised") << int(Kind::About) << false;
    QTest::newRow("message box minimised") << int(Kind::Message) << false;
    QTest::newRow("main window minimised under the settings window") << int(Kind::Settings) << true;
}

void TestMinimisedDialog::minimisedModalWindowComesBack()
{
    QFETCH(int, kind);
    QFETCH(bool, minimiseMain);
    ModalWindowKeeper keeper(m_main.get());
    showMain();
    std::unique_ptr<QWidget> modal = makeModal(Kind(kind), m_main.get(), m_desktop);
    modal->show();
    QVERIFY(QTest::qWaitForWindowExposed(modal.get(), 20000));
    QTRY_COMPARE(display->windowState(modal->winId()), QByteArray("Normal"));
    MinimiseWatch watch({m_main.get(), modal.get()});

    QVERIFY(minimiseUntil(minimiseMain ? m_main.get() : modal.get(), [&watch] { return watch.seen; }));

    QTRY_COMPARE(display->windowState(modal->winId()), QByteArray("Normal"));
    QTRY_COMPARE(display->windowState(m_main->winId()), QByteArray("Normal"));
    QTRY_VERIFY(!(modal->windowState() & Qt::WindowMinimized));
    QTRY_VERIFY(!(m_main->windowState() & Qt::WindowMinimized));
    QVERIFY(modal->isVisible());
    QTRY_VERIFY(modal->isActiveWindow());
}

void TestMinimisedDialog::activatingTheMainWindowBringsBackTheModalWindow()
{
    // A modal window the application believes minimised, whatever brought it there,
    // comes back when the main window is activated (the task bar, the tray).
    ModalWindowKeeper keeper(m_main.get());
    showMain();
    std::unique_ptr<QWidget> modal = makeModal(Kind::Settings, m_main.get(), m_desktop);
    modal->show();
    QVERIFY(QTest::qWaitForWindowExposed(modal.get(), 20000));
    {
        const QSignalBlocker quiet(&keeper);
        qApp->removeEventFilter(&keeper);
        // The window manager's own minimising takes the main window too.
        QVERIFY(minimiseUntil(modal.get(), [&] {
            return (modal->windowState() & Qt::WindowMinimized)
                   && display->windowState(modal->winId()) == "Iconic"
                   && display->windowState(m_main->winId()) == "Iconic";
        }));
        qApp->installEventFilter(&keeper);
    }

    QVERIFY(display->xdotool({QStringLiteral("windowactivate"), QString::number(m_main->winId())}));
    QTRY_COMPARE(display->windowState(modal->winId()), QByteArray("Normal"));
    QTRY_COMPARE(display->windowState(m_main->winId()), QByteArray("Normal"));
    QTRY_VERIFY(modal->isActiveWindow());
}

int main(int argc, char *argv[])
{
    WindowManagerDisplay wm;
    display = &wm;
    QApplication app(argc, argv);
    TestMinimisedDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ui_minimiseddialog.moc"
