#include "ui/windows/widgetdesktop.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

namespace {

// Answers the next message box that opens and records how it looked.
class BoxAnswerer
{
public:
    explicit BoxAnswerer(QMessageBox::StandardButton answer)
    {
        QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this, answer] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            m_poll.stop();
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->standardButtons();
            defaultButton = box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
            escapeButton = box->escapeButton() ? box->standardButton(box->escapeButton()) : QMessageBox::NoButton;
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

// Records the messages instead of showing them.
class MessageRecordingDesktop : public WidgetDesktop
{
public:
    void showMessage(const QString &text) override { messages << text; }
    QStringList messages;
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
    void openingThatFailsIsTold_data();
    void openingThatFailsIsTold();
    void fileOpenedJustNowIsKnownWhenItComesBack();
};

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
    question_data();
}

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

void TestWidgetDesktop::openingThatFailsIsTold()
{
    QFETCH(QString, target);
    QFETCH(QString, handledScheme);
    QFETCH(bool, opened);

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

QTEST_MAIN(TestWidgetDesktop)
#include "tst_ui_widgetdesktop.moc"
