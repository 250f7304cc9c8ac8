#include "ui/widgetdesktop.h"

#include <QAbstractButton>
#include <QApplication>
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
            box->button(answer)->click();
        });
        m_poll.start(10);
    }

    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;

private:
    QTimer m_poll;
};

} // namespace

// The message boxes of the window build: how each kind looks and what it answers.
class TestWidgetDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Orvanta Free Video Converter - version 5.55")); }
    void plainMessage();
    void question_data();
    void question();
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

QTEST_MAIN(TestWidgetDesktop)
#include "tst_ui_widgetdesktop.moc"
