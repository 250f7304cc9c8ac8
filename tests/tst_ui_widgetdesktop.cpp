#include "support/dummymedia.h"
#include "support/failonprocessleftrunning.h"
#include "ui/windows/widgetdesktop.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Answers the next message box that opens and records how it looked.
class BoxAnswerer
{
public:
    // Must exist before the call that opens the box, as that call does not return until the box
    // closes. The answer has to be one of the buttons the box offers.
    explicit BoxAnswerer(QMessageBox::StandardButton answer)
    {
        QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this, answer] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // No box is open yet, so the timer simply tries again 10 ms later.
            if (!box)
                return;
            // Polling ends before the click, so one helper answers exactly one box.
            m_poll.stop();
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->standardButtons();
            // Null is turned into NoButton, which lets a test tell "none set" from a real button.
            defaultButton = box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
            escapeButton = box->escapeButton() ? box->standardButton(box->escapeButton()) : QMessageBox::NoButton;
            // Comes last because the click closes the box, and the fields above can only be read
            // while it exists.
            box->button(answer)->click();
        });
        m_poll.start(10);
    }

    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QMessageBox::StandardButton escapeButton = QMessageBox::NoButton;

private:
    QTimer m_poll;
};

// Records the messages and notices instead of showing them.
class MessageRecordingDesktop : public WidgetDesktop
{
public:
    void showMessage(const QString &text) override { messages << text; }
    void showNotice(const QString &text) override { notices << text; }
    QStringList messages;
    QStringList notices;
};

void writeScript(const QString &path, const QByteArray &body)
{
    QFile script(path);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n" + body);
    script.close();
    QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

// A desktop of its own for the system's real opener (xdg-open, on its own lookup
// as under sway or openbox): its programs and settings in a temporary folder,
// the system's MIME database, and a player for MP4 or a browser where a case
// wants one; each records what it was given. The environment comes back as it
// was at the end.
class PrivateDesktop
{
public:
    // xdg-open splits a program's path at spaces, so the folder's name has none
    // (the default one carries the application's name).
    PrivateDesktop()
        : m_root(QDir::tempPath() + QStringLiteral("/private-desktop-XXXXXX"))
    {
        for (const char *name : {"PATH", "HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS",
                                 "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "BROWSER", "DISPLAY"}) {
            m_saved.insert(QByteArray(name), qgetenv(name));
            m_had.insert(QByteArray(name), qEnvironmentVariableIsSet(name));
        }
        for (const char *name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION"})
            qunsetenv(name);
        QDir root(m_root.path());
        root.mkpath(QStringLiteral("home/data/applications"));
        root.mkpath(QStringLiteral("home/config"));
        root.mkpath(QStringLiteral("system"));
        root.mkpath(QStringLiteral("bin"));
        QFile::link(QStringLiteral("/usr/share/mime"), path(QStringLiteral("system/mime")));
        qputenv("HOME", path(QStringLiteral("home")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", path(QStringLiteral("home/data")).toLocal8Bit());
        qputenv("XDG_DATA_DIRS", path(QStringLiteral("system")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", path(QStringLiteral("home/config")).toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", path(QStringLiteral("home/config")).toLocal8Bit());
        // xdg-open looks programs up only where there is a screen; none is drawn on.
        qputenv("DISPLAY", ":99");
        // No browser until a case adds one: never the machine's own.
        qputenv("BROWSER", "false");
    }
    ~PrivateDesktop()
    {
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
            if (m_had.value(it.key()))
                qputenv(it.key().constData(), it.value());
            else
                qunsetenv(it.key().constData());
        }
    }

    QString path(const QString &inside) const { return m_root.filePath(inside); }
    // What the player or the browser was given, one line a start.
    QStringList recorded() const
    {
        QFile file(path(QStringLiteral("opened.txt")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                              : QStringList();
    }
    // A player for MP4 that ends with exitCode after `seconds`.
    void addPlayer(int exitCode = 0, const QByteArray &seconds = "0")
    {
        const QString player = path(QStringLiteral("bin/player"));
        writeScript(player, "printf '%s\\n' \"$1\" >> '" + path(QStringLiteral("opened.txt")).toLocal8Bit() + "'\nsleep "
                                + seconds + "\nexit " + QByteArray::number(exitCode) + "\n");
        QFile entry(path(QStringLiteral("home/data/applications/player.desktop")));
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Player\nExec=" + player.toLocal8Bit()
                    + " %f\nMimeType=video/mp4;\n");
        entry.close();
        QCOMPARE(QProcess::execute(QStringLiteral("update-desktop-database"), {path(QStringLiteral("home/data/applications"))}),
                 0);
    }
    void addBrowser()
    {
        const QString browser = path(QStringLiteral("bin/browser"));
        writeScript(browser, "printf '%s\\n' \"$1\" >> '" + path(QStringLiteral("opened.txt")).toLocal8Bit() + "'\n");
        qputenv("BROWSER", browser.toLocal8Bit());
    }
    // A system with no opener at all: Qt's own lookup is the last resort.
    void removeOpener() { qputenv("PATH", path(QStringLiteral("bin")).toLocal8Bit()); }

private:
    QTemporaryDir m_root;
    QHash<QByteArray, QByteArray> m_saved;
    QHash<QByteArray, bool> m_had;
};

// Stands in for the user's programs for one scheme: opens everything it is given.
class SchemeOpener : public QObject
{
    Q_OBJECT

public:
    explicit SchemeOpener(const QString &scheme)
        : m_scheme(scheme)
    {
        if (!m_scheme.isEmpty())
            QDesktopServices::setUrlHandler(m_scheme, this, "openUrl");
    }
    ~SchemeOpener() override
    {
        if (!m_scheme.isEmpty())
            QDesktopServices::unsetUrlHandler(m_scheme);
    }
    QList<QUrl> opened;

public slots:
    // Called by name through the meta-object system, so it has to stay a slot that takes a QUrl.
    void openUrl(const QUrl &url) { opened << url; }

private:
    QString m_scheme;
};

} // namespace

// The message boxes of the window build: how each kind looks and what it answers.
class TestWidgetDesktop : public QObject
{
    Q_OBJECT

private slots:
    // The application's name carries no version; the boxes' title does.
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Orvanta Free Video Converter")); }
    void plainMessage();
    void noticeWithAnAction();
    void question_data();
    void question();
    void questionWithSafeAnswer_data();
    void questionWithSafeAnswer();
    void init() { FailOnProcessLeftRunning(); }
    void cleanup() { FailOnProcessLeftRunning(); }
    void openingThatFailsIsTold_data();
    void openingThatFailsIsTold();
    void withoutAnyOpenerQtIsAsked_data();
    void withoutAnyOpenerQtIsAsked();
    void fileOpenedJustNowIsKnownWhenItComesBack();
};

// The text goes in with "\r" as line break and must be shown with "\n".
void TestWidgetDesktop::plainMessage()
{
    WidgetDesktop desktop;
    BoxAnswerer seen(QMessageBox::Ok);
    desktop.showMessage(QStringLiteral("The following file is not a valid video or audio file:\r\"/a b.mp4\""));

    QCOMPARE(seen.title, QStringLiteral("Orvanta Free Video Converter - version 5.55"));
    QCOMPARE(seen.icon, QMessageBox::NoIcon);
    QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(seen.text, QStringLiteral("The following file is not a valid video or audio file:\n\"/a b.mp4\""));
}

// The notice's own button runs its action once and closes it; a later notice
// without an action has no such button.
void TestWidgetDesktop::noticeWithAnAction()
{
    WidgetDesktop desktop;
    int runs = 0;
    desktop.showNoticeWithAction(QStringLiteral("The following file is already in the list:\r\"/a.mp4\""),
                                 QStringLiteral("Add again"), [&runs] { ++runs; });
    QVERIFY(desktop.noticeShown());
    auto *notice = qobject_cast<QMessageBox *>(QApplication::topLevelWidgets().isEmpty() ? nullptr : [] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("intakeNotice") && widget->isVisible())
                return widget;
        }
        return static_cast<QWidget *>(nullptr);
    }());
    QVERIFY(notice);
    auto *button = notice->findChild<QAbstractButton *>(QStringLiteral("noticeAction"));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("Add again"));
    button->click();
    QCOMPARE(runs, 1);
    QTRY_VERIFY(!desktop.noticeShown());

    desktop.showNotice(QStringLiteral("Only local files."));
    QTRY_VERIFY(desktop.noticeShown());
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("intakeNotice") && widget->isVisible())
            QVERIFY(!widget->findChild<QAbstractButton *>(QStringLiteral("noticeAction")));
    }
    QCOMPARE(runs, 1);
}

// The button travels as an int and is cast back in the test.
void TestWidgetDesktop::question_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("no") << int(QMessageBox::No) << false;
}

void TestWidgetDesktop::question()
{
    QFETCH(int, answer);
    QFETCH(bool, yes);
    WidgetDesktop desktop;
    BoxAnswerer seen{QMessageBox::StandardButton(answer)};
    QCOMPARE(desktop.askYesNo(QStringLiteral("Download now ?")), yes);

    QCOMPARE(seen.title, QStringLiteral("Confirm"));
    QCOMPARE(seen.icon, QMessageBox::Question);
    QCOMPARE(seen.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(seen.text, QStringLiteral("Download now ?"));
}

void TestWidgetDesktop::questionWithSafeAnswer_data()
{
    // Columns and rows go to whichever test is being prepared, so calling the other data function
    // fills this one's table.
    question_data();
}

// Differs from question() in its title and in that both the default and the escape button must be
// No, whichever button is clicked.
void TestWidgetDesktop::questionWithSafeAnswer()
{
    QFETCH(int, answer);
    QFETCH(bool, yes);
    WidgetDesktop desktop;
    BoxAnswerer seen{QMessageBox::StandardButton(answer)};
    QCOMPARE(desktop.askYesNoDefaultNo(QStringLiteral("2 conversions are running. Stop them and quit?")), yes);

    QCOMPARE(seen.title, QStringLiteral("Orvanta Free Video Converter - version 5.55"));
    QCOMPARE(seen.buttons, QMessageBox::Yes | QMessageBox::No);
    // Enter and Escape keep things running.
    QCOMPARE(seen.defaultButton, QMessageBox::No);
    QCOMPARE(seen.escapeButton, QMessageBox::No);
    QCOMPARE(seen.text, QStringLiteral("2 conversions are running. Stop them and quit?"));
}

void TestWidgetDesktop::openingThatFailsIsTold_data()
{
    QTest::addColumn<QString>("target");  // inside the private desktop's folder unless it has a scheme
    QTest::addColumn<QString>("program"); // what the desktop has: "player", "late failing player", "browser" or none
    QTest::addColumn<bool>("told");

    QTest::newRow("file, a player for it") << "clip 1.mp4"
                                           << "player" << false;
    QTest::newRow("file, no program for it") << "clip 1.mp4"
                                             << "" << true;
    QTest::newRow("file that is gone") << "gone/clip.mp4"
                                       << "player" << true;
    QTest::newRow("folder, no file manager") << "Converted Videos"
                                             << "player" << true;
    QTest::newRow("web address, a browser") << "https://example.org/help?ref=app"
                                            << "browser" << false;
    QTest::newRow("web address, no browser") << "https://example.org/help?ref=app"
                                             << "" << true;
    QTest::newRow("mail address, no mail program") << "mailto:support@example.org"
                                                   << "" << true;
    // The player ran and was closed with an error: the open itself went well.
    QTest::newRow("file, a player that fails later") << "clip 1.mp4"
                                                     << "late failing player" << false;
}

void TestWidgetDesktop::openingThatFailsIsTold()
{
    QFETCH(QString, target);
    QFETCH(QString, program);
    QFETCH(bool, told);
    if (DesktopOpener::SystemOpener().isEmpty() || QStandardPaths::findExecutable(QStringLiteral("update-desktop-database")).isEmpty())
        QSKIP("needs xdg-open and update-desktop-database (scripts/setup.sh installs them)");

    PrivateDesktop system;
    QVERIFY(WriteDummyMedia(system.path(QStringLiteral("clip 1.mp4"))));
    QVERIFY(QDir().mkpath(system.path(QStringLiteral("Converted Videos"))));
    if (program == QLatin1String("player"))
        system.addPlayer();
    else if (program == QLatin1String("late failing player"))
        system.addPlayer(1, "1");
    else if (program == QLatin1String("browser"))
        system.addBrowser();
    if (QUrl(target).scheme().size() < 2)
        target = system.path(target);

    MessageRecordingDesktop desktop;
    desktop.opener().setSettleMs(500);
    QVERIFY(desktop.open(target));
    QVERIFY(desktop.messages.isEmpty());
    const QString expected = QStringLiteral("The following file, folder or address could not be opened:\r\"") + target
                             + QLatin1Char('"');
    if (told) {
        QTRY_COMPARE_WITH_TIMEOUT(desktop.notices, QStringList{expected}, 20000);
        QVERIFY(system.recorded().isEmpty());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(system.recorded(), QStringList{target}, 20000);
        // Its end, and a moment more, tell nothing.
        QTest::qWait(program == QLatin1String("late failing player") ? 1500 : 200);
        QCOMPARE(desktop.notices, QStringList{});
    }
}

void TestWidgetDesktop::withoutAnyOpenerQtIsAsked_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("handledScheme"); // empty: nothing on this system opens anything
    QTest::addColumn<bool>("opened");

    QTest::newRow("file, no opener") << "/no such folder/clip 1.mp4"
                                     << "" << false;
    QTest::newRow("folder, no opener") << "/tmp/Converted Videos"
                                       << "" << false;
    QTest::newRow("web address, no opener") << "https://example.org/help?ref=app"
                                            << "" << false;
    QTest::newRow("mail address, no opener") << "mailto:support@example.org"
                                             << "" << false;
    QTest::newRow("file, opened") << "/tmp/clip.mp4"
                                  << "file" << true;
    QTest::newRow("web address, opened") << "https://example.org/help"
                                         << "https" << true;
}

void TestWidgetDesktop::withoutAnyOpenerQtIsAsked()
{
    QFETCH(QString, target);
    QFETCH(QString, handledScheme);
    QFETCH(bool, opened);

    PrivateDesktop system;
    system.removeOpener();
    SchemeOpener opener(handledScheme);
    MessageRecordingDesktop desktop;
    QCOMPARE(desktop.open(target), opened);
    if (opened) {
        QVERIFY(desktop.messages.isEmpty());
        QCOMPARE(opener.opened.size(), 1);
    } else {
        QCOMPARE(desktop.messages,
                 QStringList{QStringLiteral("The following file, folder or address could not be opened:\r\"")
                             + target + QLatin1Char('"')});
    }
}

// Where the converter is the system's program for MP4, Play starts another copy of
// it, which hands the file straight back: the copy that asked knows it.
void TestWidgetDesktop::fileOpenedJustNowIsKnownWhenItComesBack()
{
    PrivateDesktop system;
    system.removeOpener();
    SchemeOpener opener(QStringLiteral("file"));
    MessageRecordingDesktop desktop;
    QVERIFY(desktop.open(QStringLiteral("/tmp/out/clip.mp4")));
    QVERIFY(!desktop.openedJustNow(QStringLiteral("/tmp/out/other.mp4")));
    QVERIFY(desktop.openedJustNow(QStringLiteral("/tmp/out/clip.mp4")));
    // Only the hand-back of that open: a later "Open with" of the file adds it.
    QVERIFY(!desktop.openedJustNow(QStringLiteral("/tmp/out/clip.mp4")));
    QVERIFY(WidgetDesktop::OpenedByItselfMessage(QStringLiteral("/tmp/out/clip.mp4"))
                .endsWith(QStringLiteral("\r\"/tmp/out/clip.mp4\"")));
}

// The opener and the test class use Q_OBJECT in this .cpp file, so the moc output is included
// after both.
QTEST_MAIN(TestWidgetDesktop)
#include "tst_ui_widgetdesktop.moc"
