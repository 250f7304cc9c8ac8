#include "engine/entryrows.h"
#include "integration/tray/donenotifier.h"
#include "integration/tray/trayicon.h"
#include "support/controllerfixture.h"
#include "support/failonprocessleftrunning.h"
#include "support/desktopbusservices.h"
#include "support/sessionbeforeapplication.h"
#include "support/windowmanagerdisplay.h"
#include "ui/slides/slidegridview.h"
#include "ui/widgets/directoryedit.h"
#include "ui/windows/tsettings_form.h"
#include "ui/windows/tvconverter_main_form.h"

#include <QAccessible>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

// The window on a desktop session as users have it today: a real window manager
// on a display of its own, a session bus with a StatusNotifierItem tray and a
// notification server on it, and the accessibility bus a screen reader reads.
class TestDesktopSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void trayClickShowsTheWindow_data();
    void trayClickShowsTheWindow();
    void finishNoticeOpensTheFolder();
    void screenReaderFindsEveryControlNamed();
    void screenReaderReadsEachSlide_data();
    void screenReaderReadsEachSlide();
    void slideChangesAreAnnounced();
    void settingsWindowControlsAreNamed();
    void tabReachesTheTitleStripAndTheFolder();
    void keysOpenSettingsAboutAndBrowse_data();
    void keysOpenSettingsAboutAndBrowse();

private:
    // What the screen reader sees of this process, one object a node; empty when
    // it could not be read.
    QList<QJsonObject> accessibleTree();
    void requireAccessibility();

    std::unique_ptr<ControllerFixture> m_fixture;
    std::unique_ptr<DesktopBusServices> m_services;
};

namespace {
WindowManagerDisplay *display = nullptr;
SessionBeforeApplication *session = nullptr;

bool activate(QWidget &window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

QStringList namesOf(const QList<QJsonObject> &tree, const QString &role, bool visibleOnly = true)
{
    QStringList names;
    for (const QJsonObject &node : tree) {
        const QStringList states = node.value(QStringLiteral("states")).toVariant().toStringList();
        if (node.value(QStringLiteral("role")).toString() == role
            && (!visibleOnly || states.contains(QStringLiteral("showing"))))
            names << node.value(QStringLiteral("name")).toString();
    }
    return names;
}
} // namespace

void TestDesktopSession::initTestCase()
{
    if (!display->running())
        QSKIP(qPrintable(display->skipReason()));
    if (!session->busSkipReason().isEmpty())
        QSKIP(qPrintable(session->busSkipReason()));
    m_services = std::make_unique<DesktopBusServices>(session->address());
    QVERIFY(m_services->ready());
}

void TestDesktopSession::cleanupTestCase()
{
    m_fixture.reset();
    m_services.reset();
}

void TestDesktopSession::init()
{
    FailOnProcessLeftRunning();
    m_fixture = std::make_unique<ControllerFixture>();
    QVERIFY(m_fixture->ready);
}

void TestDesktopSession::cleanup()
{
    m_fixture.reset();
    FailOnProcessLeftRunning();
}

void TestDesktopSession::trayClickShowsTheWindow_data()
{
    QTest::addColumn<QString>("method");
    // Left click and middle click of a StatusNotifierItem tray; it sends no double click.
    QTest::newRow("left click") << "Activate";
    QTest::newRow("middle click") << "SecondaryActivate";
}

void TestDesktopSession::trayClickShowsTheWindow()
{
    QFETCH(QString, method);
    TVConverter_Main_Form &form = m_fixture->controller->form();
    QVERIFY(activate(form));
    // The item registers with the tray once the icon is shown.
    QTRY_VERIFY_WITH_TIMEOUT(!m_services->trayItemService().isEmpty(), 10000);
    // Hidden into the tray, as minimising does where the tray takes the window.
    form.setWindowState(Qt::WindowMinimized);
    QTest::qWait(300); // the window manager's answer comes first
    form.hide();

    m_services->clickTrayItem(method);
    QTRY_VERIFY_WITH_TIMEOUT(form.isVisible(), 5000);
    QTRY_VERIFY(!(form.windowState() & Qt::WindowMinimized));
}

// Qt's balloon on such a tray is a notification with a generic icon, another
// sender's name and no action: the notice goes to the server itself, and its
// action opens the output folder.
void TestDesktopSession::finishNoticeOpensTheFolder()
{
    TVConverter_Main_Form &form = m_fixture->controller->form();
    form.show();
    QTRY_VERIFY_WITH_TIMEOUT(!m_services->trayItemService().isEmpty(), 10000);
    DoneNotifier notifier(&form, m_fixture->controller->tray().icon(), m_fixture->desktop);
    notifier.setTrayAvailableCheck([] { return true; });
    QSignalSpy opened(&notifier, &DoneNotifier::outputFolderOpened);
    const int before = m_services->notifications.notices.size();
    QCOMPARE(notifier.listFinished(2, 0, QStringLiteral("/home/user/Videos")),
             DoneNotifier::Channel::DesktopNotification);
    QTRY_COMPARE(m_services->notifications.notices.size(), before + 1);
    const FakeNotificationServer::Notice notice = m_services->notifications.notices.last();
    QCOMPARE(notice.appName, QStringLiteral("Orvanta Free Video Converter"));
    QCOMPARE(notice.actions.value(0), QStringLiteral("default"));

    QTest::qWait(100); // the id of the notice comes back
    QVERIFY(m_services->invokeNoticeAction(uint(40 + m_services->notifications.notices.size()),
                                           QStringLiteral("default")));
    QTRY_COMPARE(opened.size(), 1);
    QVERIFY(m_fixture->desktop.opened.contains(QStringLiteral("/home/user/Videos")));
}

void TestDesktopSession::requireAccessibility()
{
    if (!session->accessibilitySkipReason().isEmpty())
        QSKIP(qPrintable(session->accessibilitySkipReason()));
}

QList<QJsonObject> TestDesktopSession::accessibleTree()
{
    // The event loop runs while the script reads: this process answers its questions.
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(TEST_DATA_DIR "/../support/accessibletree.py"),
                  QString::number(QCoreApplication::applicationPid()), QStringLiteral("20")});
    if (!QTest::qWaitFor([&reader] { return reader.state() == QProcess::NotRunning; }, 60000)) {
        reader.kill();
        reader.waitForFinished();
        return {};
    }
    QList<QJsonObject> tree;
    for (const QByteArray &line : reader.readAllStandardOutput().split('\n')) {
        if (!line.trimmed().isEmpty())
            tree << QJsonDocument::fromJson(line).object();
    }
    return tree;
}

// Every control a user can reach has a name of its own: buttons by their captions,
// lists and the folder field by the captions beside them (not by the value chosen
// in them), the overall bar as a progress bar with its value.
void TestDesktopSession::screenReaderFindsEveryControlNamed()
{
    requireAccessibility();
    TVConverter_Main_Form &form = m_fixture->controller->form();
    QVERIFY(activate(form));
    form.setOverallProgress(42);
    const QList<QJsonObject> tree = accessibleTree();
    QVERIFY2(!tree.isEmpty(), "the accessibility tree could not be read");

    for (const QString role : {"push button", "combo box", "text", "list", "progress bar"}) {
        const QStringList names = namesOf(tree, role);
        QVERIFY2(!names.isEmpty(), qPrintable(role));
        QVERIFY2(!names.contains(QString()), qPrintable(role + QStringLiteral(": ") + names.join(QLatin1Char('|'))));
    }
    const QStringList lists = namesOf(tree, QStringLiteral("combo box"));
    QVERIFY2(lists.contains(QStringLiteral("Convert to")), qPrintable(lists.join(QLatin1Char('|'))));
    QVERIFY(lists.contains(QStringLiteral("Profile Settings")));
    QVERIFY(namesOf(tree, QStringLiteral("text")).contains(QStringLiteral("Video Output Folder")));
    QVERIFY(namesOf(tree, QStringLiteral("list")).contains(QStringLiteral("Video list")));
    const QStringList buttons = namesOf(tree, QStringLiteral("push button"));
    for (const QString name : {"Settings", "Help", "Add Video", "Convert Videos", "Browse...", "Show Output Folder"})
        QVERIFY2(buttons.contains(name), qPrintable(name + QStringLiteral(" in ") + buttons.join(QLatin1Char('|'))));
    for (const QJsonObject &node : tree) {
        if (node.value(QStringLiteral("role")).toString() == QLatin1String("progress bar")) {
            QCOMPARE(node.value(QStringLiteral("name")).toString(), QStringLiteral("Overall progress"));
            QCOMPARE(node.value(QStringLiteral("value")).toDouble(), 42.0);
            QCOMPARE(node.value(QStringLiteral("maximum")).toDouble(), 100.0);
        }
    }
}

void TestDesktopSession::screenReaderReadsEachSlide_data()
{
    QTest::addColumn<int>("state"); // what becomes of the second slide
    QTest::addColumn<QString>("spoken");

    QTest::newRow("ready") << int(RowState::Ready) << "clip.mp4";
    QTest::newRow("waiting") << int(RowState::Waiting) << "clip.mp4, Waiting to be converted...";
    QTest::newRow("converting")
        << int(RowState::Running) << "clip.mp4, Converting file..., 17 %, Ready in: 0 min 11 sec";
    QTest::newRow("failed") << int(RowState::Failed) << "clip.mp4, Conversion failed.";
}

// One item a slide, read as the slide shows it: not eleven cells of which the
// focused one is the thumbnail, read "0".
void TestDesktopSession::screenReaderReadsEachSlide()
{
    requireAccessibility();
    QFETCH(int, state);
    QFETCH(QString, spoken);
    EntryRows &rows = m_fixture->controller->engine().rows();
    const QString first = rows.addEntry(m_fixture->makeFile(QStringLiteral("first.avi"))).VideoID;
    rows.markReady(first);
    const QString second = rows.addEntry(m_fixture->makeFile(QStringLiteral("clip.mp4"))).VideoID;
    rows.markReady(second);
    switch (RowState(state)) {
    case RowState::Waiting:
        rows.markWaiting(second);
        break;
    case RowState::Running:
        rows.markStarting(second);
        rows.markRunning(second, 17, 11);
        break;
    case RowState::Failed:
        rows.markStarting(second);
        rows.markEnded(second, Ending::Failed, QStringLiteral("Unknown encoder"));
        break;
    default:
        break;
    }
    TVConverter_Main_Form &form = m_fixture->controller->form();
    QVERIFY(activate(form));
    form.grid()->setFocus();
    form.grid()->selectRow(1);

    const QList<QJsonObject> tree = accessibleTree();
    QVERIFY2(!tree.isEmpty(), "the accessibility tree could not be read");
    // The slides are the items of the list named "Video list".
    QJsonArray listPath;
    for (const QJsonObject &node : tree) {
        if (node.value(QStringLiteral("role")).toString() == QLatin1String("list")
            && node.value(QStringLiteral("name")).toString() == QLatin1String("Video list"))
            listPath = node.value(QStringLiteral("path")).toArray();
    }
    QVERIFY(!listPath.isEmpty());
    QStringList items;
    QStringList focused;
    for (const QJsonObject &node : tree) {
        const QStringList states = node.value(QStringLiteral("states")).toVariant().toStringList();
        QJsonArray parentPath = node.value(QStringLiteral("path")).toArray();
        if (!parentPath.isEmpty())
            parentPath.removeLast();
        if (parentPath != listPath)
            continue;
        QCOMPARE(node.value(QStringLiteral("role")).toString(), QStringLiteral("list item"));
        items << node.value(QStringLiteral("name")).toString();
        if (states.contains(QStringLiteral("focused")))
            focused << items.last();
    }
    QCOMPARE(items, (QStringList{QStringLiteral("first.avi"), spoken}));
    QCOMPARE(focused, QStringList{spoken});
}

namespace {
// The accessibility events of the process, as a screen reader would hear them.
QList<QPair<QAccessible::Event, int>> heard;
QObject *heardFrom = nullptr;
void recordEvent(QAccessibleEvent *event)
{
    if (event->object() == heardFrom)
        heard << qMakePair(event->type(), event->child());
}
} // namespace

// A slide's progress is told as it changes, once per change of what it reads.
void TestDesktopSession::slideChangesAreAnnounced()
{
    EntryRows &rows = m_fixture->controller->engine().rows();
    const QString first = rows.addEntry(m_fixture->makeFile(QStringLiteral("first.avi"))).VideoID;
    rows.markReady(first);
    const QString second = rows.addEntry(m_fixture->makeFile(QStringLiteral("clip.mp4"))).VideoID;
    rows.markReady(second);
    TVConverter_Main_Form &form = m_fixture->controller->form();
    QVERIFY(activate(form));
    QAccessible::setActive(true);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(form.grid());
    QVERIFY(list);
    QCOMPARE(list->childCount(), 2);
    QCOMPARE(list->child(1)->text(QAccessible::Name), QStringLiteral("clip.mp4"));

    heard.clear();
    heardFrom = form.grid();
    QAccessible::installUpdateHandler(&recordEvent);
    rows.markStarting(second);
    rows.markRunning(second, 17, 11);
    rows.markRunning(second, 17, 11); // reads the same: nothing new to tell
    rows.markRunning(second, 18, 10);
    QAccessible::installUpdateHandler(nullptr);
    heardFrom = nullptr;

    QList<int> named;
    for (const auto &[type, child] : std::as_const(heard)) {
        if (type == QAccessible::NameChanged)
            named << child;
    }
    // Waiting, then running at 17 %, then 18 %: each told once, for the second slide.
    QCOMPARE(named, (QList<int>{1, 1, 1}));
    QCOMPARE(list->child(1)->text(QAccessible::Name),
             QStringLiteral("clip.mp4, Converting file..., 18 %, Ready in: 0 min 10 sec"));
}

void TestDesktopSession::settingsWindowControlsAreNamed()
{
    requireAccessibility();
    QList<QJsonObject> tree;
    // The window is modal: it is read, then closed, from inside its own loop.
    QTimer::singleShot(200, this, [this, &tree] {
        tree = accessibleTree();
        if (QWidget *window = QApplication::activeModalWidget())
            window->close();
    });
    m_fixture->controller->AdvancedSettings1Click();
    QVERIFY2(!tree.isEmpty(), "the accessibility tree could not be read");
    const QStringList lists = namesOf(tree, QStringLiteral("combo box"));
    QVERIFY2(lists.contains(QStringLiteral("Number of videos to convert at same time")),
             qPrintable(lists.join(QLatin1Char('|'))));
    QVERIFY(lists.contains(QStringLiteral("Interface Language")));
    QVERIFY(lists.contains(QStringLiteral("Skin")));
}

// Settings and Help (with About in its menu) used to take no focus at all.
void TestDesktopSession::tabReachesTheTitleStripAndTheFolder()
{
    TVConverter_Main_Form &form = m_fixture->controller->form();
    QVERIFY(activate(form));
    QWidget *start = QApplication::focusWidget();
    QStringList reached{start ? start->objectName() : QString()};
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form, Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        if (!now || (i > 0 && now == start))
            break;
        reached << now->objectName();
    }
    for (const QString name : {"JvSpeedButton1", "JvSpeedButton2", "add_video", "convert_button", "JvDirectoryEdit1"})
        QVERIFY2(reached.contains(name), qPrintable(reached.join(QLatin1Char(' '))));

    // From the Help button the keyboard opens its menu, which holds About.
    auto *help = form.findChild<QToolButton *>(QStringLiteral("JvSpeedButton2"));
    help->setFocus();
    QTRY_VERIFY(help->hasFocus());
    QTimer::singleShot(300, this, [] {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    });
    QTest::keyClick(help, Qt::Key_Space);
    QVERIFY(help->menu()->actions().contains(form.findChild<QAction *>(QStringLiteral("MenuItem6"))));
}

void TestDesktopSession::keysOpenSettingsAboutAndBrowse_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("where"); // "" for the window, else the control that has the focus
    QTest::addColumn<QString>("opens");

    QTest::newRow("Ctrl+,") << int(Qt::Key_Comma) << Qt::KeyboardModifiers(Qt::ControlModifier) << ""
                            << "settings";
    QTest::newRow("Ctrl+F1") << int(Qt::Key_F1) << Qt::KeyboardModifiers(Qt::ControlModifier) << ""
                             << "about";
    QTest::newRow("Ctrl+B") << int(Qt::Key_B) << Qt::KeyboardModifiers(Qt::ControlModifier) << ""
                            << "browse";
    QTest::newRow("F4 in the folder") << int(Qt::Key_F4) << Qt::KeyboardModifiers() << "JvDirectoryEdit1"
                                      << "browse";
    QTest::newRow("Alt+Down in the folder")
        << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::AltModifier) << "JvDirectoryEdit1"
        << "browse";
    QTest::newRow("Down alone in the folder") << int(Qt::Key_Down) << Qt::KeyboardModifiers() << "JvDirectoryEdit1"
                                              << "nothing";
}

void TestDesktopSession::keysOpenSettingsAboutAndBrowse()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, where);
    QFETCH(QString, opens);
    TVConverter_Main_Form &form = m_fixture->controller->form();
    int browsed = 0;
    form.setFolderChooser([&browsed](QWidget *, const QString &, const QString &) {
        ++browsed;
        return QString();
    });
    QVERIFY(activate(form));
    QWidget *target = &form;
    if (!where.isEmpty()) {
        target = form.findChild<QWidget *>(where);
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());
    }
    QString opened = QStringLiteral("nothing");
    QTimer::singleShot(300, this, [&opened] {
        if (QWidget *window = QApplication::activeModalWidget()) {
            opened = qobject_cast<Tsettings_form *>(window) ? QStringLiteral("settings") : QStringLiteral("about");
            window->close();
        }
    });
    QTest::keyClick(target, Qt::Key(key), modifiers);
    QTest::qWait(500);
    if (browsed > 0)
        opened = QStringLiteral("browse");
    QCOMPARE(opened, opens);
}

int main(int argc, char *argv[])
{
    WindowManagerDisplay wm;
    display = &wm;
    SessionBeforeApplication bus;
    session = &bus;
    QApplication app(argc, argv);
    TestDesktopSession test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ui_desktopsession.moc"
