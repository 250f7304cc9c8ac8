#include "support/controllerfixture.h"
#include "support/failonprocessleftrunning.h"
#include "support/swaydisplay.h"
#include "support/windowmanagerdisplay.h"
#include "ui/windows/mainformcontroller.h"
#include "ui/windows/tvconverter_main_form.h"
#include "ui/windows/widgetdesktop.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The desktop the test runs on: openbox on a virtual X display, or the tiling
// sway on a headless Wayland output (MODAL_TEST_SESSION=sway).
class Session
{
public:
    virtual ~Session() = default;
    virtual bool running() const = 0;
    virtual QString skipReason() const = 0;
    // What is wrong with how the window manager shows `modal` over `main`; empty when nothing.
    virtual QString misplaced(QWidget *main, QWidget *modal) const = 0;
    // Clicks a point of the main window that the modal window does not cover.
    virtual bool clickMainWindow(QWidget *main, QWidget *modal) const = 0;
    // Gives the main window the focus the way a tiling window manager does on a
    // click: straight, whatever window is modal.
    virtual bool focusMainWindow(QWidget *main) const = 0;
    // Whether a program can take the focus back for its modal window here.
    virtual bool focusCanBePassed() const = 0;
};

QString hex(WId window)
{
    return QStringLiteral("0x") + QString::number(quint64(window), 16);
}

class OpenboxSession : public Session
{
public:
    bool running() const override { return m_display.running(); }
    QString skipReason() const override { return m_display.skipReason(); }

    QString misplaced(QWidget *main, QWidget *modal) const override
    {
        // A transient window is kept with its owner and above it by the window manager.
        const QByteArray transientFor = m_display.windowProperty(modal->winId(), "WM_TRANSIENT_FOR");
        if (!transientFor.contains(hex(main->winId()).toLatin1()))
            return QStringLiteral("not transient for the main window: ") + QString::fromLatin1(transientFor);
        if (!m_display.windowProperty(modal->winId(), "_NET_WM_STATE").contains("_NET_WM_STATE_MODAL"))
            return QStringLiteral("not announced as modal");
        const QList<QByteArray> stacking = m_display.rootProperty("_NET_CLIENT_LIST_STACKING").split('#').value(1).split(',');
        qsizetype mainAt = -1, modalAt = -1;
        for (qsizetype i = 0; i < stacking.size(); ++i) {
            const QByteArray id = stacking.at(i).trimmed();
            if (id == hex(main->winId()).toLatin1())
                mainAt = i;
            if (id == hex(modal->winId()).toLatin1())
                modalAt = i;
        }
        if (mainAt < 0 || modalAt < mainAt)
            return QStringLiteral("not above the main window in the stacking order");
        const QByteArray active = m_display.rootProperty("_NET_ACTIVE_WINDOW");
        if (!active.contains(hex(modal->winId()).toLatin1()))
            return QStringLiteral("not the active window: ") + QString::fromLatin1(active);
        return QString();
    }

    bool clickMainWindow(QWidget *main, QWidget *modal) const override
    {
        const QRect mainArea = main->geometry();
        const QRect modalArea = modal->frameGeometry();
        for (const QPoint &at : {mainArea.bottomLeft() + QPoint(30, -30), mainArea.topLeft() + QPoint(30, 60),
                                 mainArea.bottomRight() + QPoint(-30, -30)}) {
            if (!modalArea.contains(at))
                return m_display.xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                          QStringLiteral("click"), QStringLiteral("1")});
        }
        return false;
    }

    bool focusMainWindow(QWidget *main) const override
    {
        return m_display.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(main->winId())});
    }
    bool focusCanBePassed() const override { return true; }

private:
    WindowManagerDisplay m_display;
};

class SwaySession : public Session
{
public:
    bool running() const override { return m_display.running(); }
    QString skipReason() const override { return m_display.skipReason(); }

    QString misplaced(QWidget *main, QWidget *modal) const override
    {
        const SwayDisplay::Node mainNode = m_display.window(main->windowTitle());
        const SwayDisplay::Node modalNode = m_display.window(modal->windowTitle());
        if (!mainNode.found || !modalNode.found)
            return QStringLiteral("sway does not show both windows");
        // Floating windows are drawn above the tiled ones; sway floats a window
        // that has a parent.
        if (mainNode.floating || !modalNode.floating)
            return QStringLiteral("the modal window is not floating over the tiled main window");
        if (focusCanBePassed() && !modalNode.focused)
            return QStringLiteral("the modal window does not have the focus");
        return QString();
    }

    bool clickMainWindow(QWidget *main, QWidget *modal) const override
    {
        const QRect mainArea = m_display.window(main->windowTitle()).rect;
        const QRect modalArea = m_display.window(modal->windowTitle()).rect;
        for (const QPoint &at : {mainArea.bottomLeft() + QPoint(30, -30), mainArea.topLeft() + QPoint(30, 60),
                                 mainArea.bottomRight() + QPoint(-30, -30)}) {
            if (mainArea.contains(at) && !modalArea.contains(at)) {
                m_display.click(at);
                return true;
            }
        }
        return false;
    }

    bool focusMainWindow(QWidget *main) const override
    {
        return m_display.swaymsg({QStringLiteral("[title=\"%1\"]").arg(main->windowTitle()), QStringLiteral("focus")})
            .contains("true");
    }
    // sway 1.7 gives the focus to a window that asks for it only when configured
    // to (focus_on_window_activation focus), and Qt 6.4 asks only with a token
    // from the compositor, which it does not request: the click's focus stays.
    bool focusCanBePassed() const override { return false; }

private:
    SwayDisplay m_display;
};

Session *session = nullptr;

enum class Kind {
    Settings,
    About,
    Message,
    Question,
    AddFiles,
    AddFolder,
    OutputFolder
};

} // namespace

// Every modal window of the program belongs to the main window, opened the way
// the program opens it: the window manager keeps it above the main window, also
// after a click on the main window, on a stacking window manager and on a tiling
// one (which floats it); where a program can take the focus back (X11), the modal
// window has it again.
class TestModalWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { FailOnProcessLeftRunning(); }
    void cleanup() { FailOnProcessLeftRunning(); }
    void modalWindowStaysAboveItsMainWindow_data();
    void modalWindowStaysAboveItsMainWindow();
};

void TestModalWindows::initTestCase()
{
    if (!session->running())
        QSKIP(qPrintable(QStringLiteral("no window manager to test with: ") + session->skipReason()));
}

void TestModalWindows::modalWindowStaysAboveItsMainWindow_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("settings window") << int(Kind::Settings);
    QTest::newRow("About window") << int(Kind::About);
    QTest::newRow("message box") << int(Kind::Message);
    QTest::newRow("question") << int(Kind::Question);
    QTest::newRow("file dialog of Add Video") << int(Kind::AddFiles);
    QTest::newRow("folder dialog of Add Folder") << int(Kind::AddFolder);
    QTest::newRow("folder dialog of the output folder") << int(Kind::OutputFolder);
}

void TestModalWindows::modalWindowStaysAboveItsMainWindow()
{
    QFETCH(int, kind);
    ControllerFixture fixture;
    QVERIFY(fixture.ready);
    MainFormController &controller = *fixture.controller;
    TVConverter_Main_Form &form = controller.form();
    // The real message boxes, as main() gives them to the window.
    WidgetDesktop desktop(&form);
    form.setWindowTitle(QStringLiteral("Main window under test"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form, 20000));
    if (session->focusCanBePassed())
        QVERIFY(QTest::qWaitForWindowActive(&form, 20000));

    // The modal windows run their own event loop: what the test does while one is
    // open runs in it, and what it saw is judged once the window is closed.
    QString problem = QStringLiteral("no modal window opened");
    bool inspected = false;
    QTimer::singleShot(0, &form, [&] {
        inspected = true;
        QPointer<QWidget> modal;
        if (!QTest::qWaitFor(
                [&] {
                    modal = QApplication::activeModalWidget();
                    return modal && modal->isVisible() && (!session->focusCanBePassed() || modal->isActiveWindow());
                },
                20000))
            return;
        // A title of its own, so the window manager's list names it apart.
        modal->setWindowTitle(modal->windowTitle() + QStringLiteral(" (modal under test)"));
        QTest::qWait(300);
        if (modal->parentWidget() != &form)
            problem = QStringLiteral("its parent is not the main window");
        else if (!(problem = session->misplaced(&form, modal)).isEmpty())
            problem = QStringLiteral("when it opened: ") + problem;
        else {
            // A click on the main window, then the focus handed to it directly.
            for (const bool click : {true, false}) {
                const QString step = click ? QStringLiteral("a click on the main window")
                                           : QStringLiteral("the window manager focusing the main window");
                if (!(click ? session->clickMainWindow(&form, modal) : session->focusMainWindow(&form))) {
                    problem = QStringLiteral("could not do ") + step;
                    break;
                }
                // A moment for the window manager and the program to answer.
                QTest::qWait(1000);
                const auto settled = [&] {
                    return modal && (!session->focusCanBePassed() || modal->isActiveWindow())
                           && session->misplaced(&form, modal).isEmpty();
                };
                (void)QTest::qWaitFor(settled, 5000);
                if (!modal)
                    problem = step + QStringLiteral(" closed it");
                else if (!(problem = session->misplaced(&form, modal)).isEmpty())
                    problem = QStringLiteral("after ") + step + QStringLiteral(": ") + problem;
                else if (session->focusCanBePassed() && !modal->isActiveWindow())
                    problem = QStringLiteral("after ") + step + QStringLiteral(": the program does not see it active");
                if (!problem.isEmpty())
                    break;
            }
        }
        if (modal) {
            if (auto *dialog = qobject_cast<QDialog *>(modal.data()))
                dialog->reject();
            else
                modal->close();
        }
    });

    switch (Kind(kind)) {
    case Kind::Settings: controller.AdvancedSettings1Click(); break;
    case Kind::About: controller.showAbout(); break;
    case Kind::Message:
        desktop.showMessage(QStringLiteral("The following file is not a valid video or audio file:\r\"/a b.mp4\""));
        break;
    case Kind::Question:
        desktop.askYesNoDefaultNo(QStringLiteral("2 conversions are running. Stop them and quit?"));
        break;
    case Kind::AddFiles: controller.add_videoClick(); break;
    case Kind::AddFolder: controller.Video1Click(); break;
    case Kind::OutputFolder: {
        auto *browse = form.findChild<QAction *>(QStringLiteral("JvDirectoryEdit1Browse"));
        QVERIFY(browse);
        browse->trigger();
        break;
    }
    }
    QTRY_VERIFY_WITH_TIMEOUT(inspected, 30000);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

int main(int argc, char *argv[])
{
    std::unique_ptr<Session> chosen;
    if (qgetenv("MODAL_TEST_SESSION") == "sway")
        chosen = std::make_unique<SwaySession>();
    else
        chosen = std::make_unique<OpenboxSession>();
    session = chosen.get();
    QApplication app(argc, argv);
    TestModalWindows test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ui_modalwindows.moc"
