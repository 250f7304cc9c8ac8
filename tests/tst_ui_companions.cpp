/*
 * Tests what surrounds the main window: the notification-area icon, the About and settings
 * dialogs, the outgoing links and the banner in the lower panel. Each test builds a small stub
 * window or panel and attaches the real object to it. Addresses to be opened end up in the list of
 * a RecordingDesktop, which the tests compare exactly. Tray activation and timer ticks are
 * triggered by direct calls, so no test waits for an interval or needs a real tray. State that
 * outlives one call, such as the balloon flag or whether the banner is shown, is checked by
 * repeating the call.
 */
#include "integration/tray/trayicon.h"
#include "shell/buildsettings.h"
#include "support/recordingdesktop.h"
#include "ui/widgets/hotlinklabel.h"
#include "ui/widgets/label3d.h"
#include "ui/windows/helplinks.h"
#include "ui/windows/promobanner.h"
#include "ui/windows/taboutbox.h"
#include "ui/windows/traypictures.h"
#include "ui/windows/tsettings_form.h"

#include <QAction>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

namespace {

// A main window that counts its close requests.
class MainWindowStub : public QWidget
{
public:
    // Tells hiding from closing: hiding or minimising must leave it at 0, Exit must bring it to 1.
    int closes = 0;

protected:
    // The base class still handles the event, so the close goes on as for a plain widget.
    void closeEvent(QCloseEvent *event) override
    {
        ++closes;
        QWidget::closeEvent(event);
    }
};

// The lower panel of the main window: fixed height, something inside it.
struct PanelFixture
{
    // Builds the panel in one of two ways, since the banner has to make room for itself both where
    // a layout places the content and where the content has fixed coordinates.
    explicit PanelFixture(bool withLayout)
    {
        // A fixed height means that resize() alone cannot make the panel taller; the banner has to
        // change the height limits too.
        panel.setFixedHeight(144);
        panel.resize(888, 144);
        content = new QFrame(&panel);
        if (withLayout) {
            auto *layout = new QVBoxLayout(&panel);
            // With margins or spacing the sum 144 + 21 = 165 that the tests expect would not come
            // out.
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
            content->setFixedHeight(144);
            layout->addWidget(content);
        } else {
            content->setGeometry(0, 0, 888, 144);
        }
    }
    QWidget panel;
    // Owned by the panel as its child, so it is not deleted here.
    QFrame *content;
    RecordingDesktop desktop;
};

} // namespace

class TestCompanions : public QObject
{
    Q_OBJECT

private slots:
    // notification-area icon
    void trayMenuItems();
    void trayMenuActions_data();
    void trayMenuActions();
    void clickShowsWindowInFront_data();
    void clickShowsWindowInFront();
    void exitClosesHiddenWindow();
    void minimiseHidesOnlyWithTray_data();
    void minimiseHidesOnlyWithTray();
    void balloonOnlyOnce();
    void balloonFlagFromSettings();

    // About window and links
    void aboutTexts_data();
    void aboutTexts();
    void aboutLinksOpen_data();
    void aboutLinksOpen();
    void linkHoverLook();
    void aboutCloses();
    void dialogsHaveNoMinimiseOrMaximiseBox_data();
    void dialogsHaveNoMinimiseOrMaximiseBox();
    void referrerParameter_data();
    void referrerParameter();
    void helpLinks();

    // banner
    void bannerStartsWithFirstInterval();
    void bannerGrowsPanelOnce_data();
    void bannerGrowsPanelOnce();
    void bannerKeywordRule();
    void bannerClickOpens_data();
    void bannerClickOpens();
    void bannerPickDistribution();
    void bannerDefaultDrawCoversRange();
};

void TestCompanions::trayMenuItems()
{
    MainWindowStub window;
    TrayIcon tray(&window, TrayPictures());
    QMenu *menu = tray.PopupMenu1();
    QCOMPARE(menu->objectName(), QStringLiteral("PopupMenu1"));
    QStringList names, captions;
    for (QAction *action : menu->actions()) {
        names << action->objectName();
        // A separator is written as "-" so that its place in the menu is compared along with the
        // captions.
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    // The order matters, and the separators carry object names like the other items.
    QCOMPARE(names, QStringList({"ShowSettings1", "N1", "Settings1", "About1", "N2", "Exit1"}));
    QCOMPARE(captions, QStringList({"Show Orvanta Video Converter", "-", "Settings", "About...",
                                    "-", "Exit"}));
    // The default action is the one shown bold, which the next two checks confirm against Exit.
    QCOMPARE(menu->defaultAction(), tray.ShowSettings1());
    QVERIFY(tray.ShowSettings1()->font().bold());
    QVERIFY(!tray.Exit1()->font().bold());
    QCOMPARE(tray.icon()->toolTip(), QStringLiteral("Orvanta Free Video Converter"));
    QVERIFY(!tray.icon()->icon().isNull());
    // The language loader looks the items up from the main window by name.
    QCOMPARE(window.findChild<QAction *>(QStringLiteral("About1")), tray.About1());
}

void TestCompanions::trayMenuActions_data()
{
    // Exit is not among the rows, because it closes the window and has its own test.
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("settings");
    QTest::addColumn<bool>("about");
    QTest::addColumn<bool>("shows");
    QTest::newRow("Settings1") << "Settings1" << true << false << false;
    QTest::newRow("About1") << "About1" << false << true << false;
    QTest::newRow("ShowSettings1") << "ShowSettings1" << false << false << true;
}

void TestCompanions::trayMenuActions()
{
    QFETCH(QString, item);
    QFETCH(bool, settings);
    QFETCH(bool, about);
    QFETCH(bool, shows);
    MainWindowStub window;
    TrayIcon tray(&window, TrayPictures());
    QSignalSpy settingsSpy(&tray, &TrayIcon::settingsRequested);
    QSignalSpy aboutSpy(&tray, &TrayIcon::aboutRequested);
    window.hide();

    // Looks the item up from the window, not the menu, so this also needs the actions to be
    // descendants of the window.
    window.findChild<QAction *>(item)->trigger();
    QCOMPARE(settingsSpy.count(), settings ? 1 : 0);
    QCOMPARE(aboutSpy.count(), about ? 1 : 0);
    // Only the item that shows the window may make it visible; the other two just emit their
    // signal.
    QCOMPARE(window.isVisible(), shows);
    QCOMPARE(window.closes, 0);
}

void TestCompanions::clickShowsWindowInFront_data()
{
    // The reason travels as an int and is cast back to the enum when the signal is emitted.
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("shows");
    // A StatusNotifierItem tray sends a left click as Trigger, a middle one as
    // MiddleClick, and never a double click.
    QTest::newRow("double click") << int(QSystemTrayIcon::DoubleClick) << true;
    QTest::newRow("single click") << int(QSystemTrayIcon::Trigger) << true;
    QTest::newRow("middle click") << int(QSystemTrayIcon::MiddleClick) << true;
    // The system reports a right click as Context; the window must stay hidden and minimised.
    QTest::newRow("right click opens only the menu") << int(QSystemTrayIcon::Context) << false;
}

void TestCompanions::clickShowsWindowInFront()
{
    QFETCH(int, reason);
    QFETCH(bool, shows);
    MainWindowStub window;
    TrayIcon tray(&window, TrayPictures());
    // Shown, then minimised, then hidden: this leaves the window as it is after being sent to the
    // tray.
    window.show();
    window.setWindowState(Qt::WindowMinimized);
    window.hide();

    // Emitting the icon's own signal replaces a click on a real tray.
    emit tray.icon()->activated(QSystemTrayIcon::ActivationReason(reason));
    QCOMPARE(window.isVisible(), shows);
    // Making the window visible is not enough: the minimised state must be cleared too, or the
    // user would see only a task bar entry.
    QCOMPARE(bool(window.windowState() & Qt::WindowMinimized), !shows);
}

void TestCompanions::exitClosesHiddenWindow()
{
    MainWindowStub window;
    TrayIcon tray(&window, TrayPictures());
    window.show();
    // A hidden window can still be closed: QWidget::close() delivers the close event to it as
    // well, and exactly one must arrive.
    window.hide();
    tray.Exit1()->trigger();
    QCOMPARE(window.closes, 1);
}

void TestCompanions::minimiseHidesOnlyWithTray_data()
{
    // The window hides only if a tray exists, the setting allows it and no modal window is open;
    // each of the last three rows breaks one of these conditions.
    QTest::addColumn<bool>("trayAvailable");
    QTest::addColumn<bool>("minimizeToTray");
    QTest::addColumn<bool>("modalOpen");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("tray and rule allow") << true << true << false << true;
    QTest::newRow("no tray: never lose the window") << false << true << false << false;
    QTest::newRow("start-up rule switched it off") << true << false << false << false;
    QTest::newRow("a modal window blocks the tray") << true << true << true << false;
}

void TestCompanions::minimiseHidesOnlyWithTray()
{
    QFETCH(bool, trayAvailable);
    QFETCH(bool, minimizeToTray);
    QFETCH(bool, modalOpen);
    QFETCH(bool, hidden);
    MainWindowStub window;
    TrayIcon tray(&window, TrayPictures());
    // Replaces the question whether a tray exists, so the result does not depend on the desktop
    // that runs the tests.
    tray.setTrayAvailableCheck([=] { return trayAvailable; });
    tray.setMinimizeToTray(minimizeToTray);
    QSignalSpy balloons(&tray, &TrayIcon::balloonShown);
    QSignalSpy hiddenSpy(&tray, &TrayIcon::hiddenToTray);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Created in all rows but shown only in the modal one: a modal dialog that is not open must
    // not block the tray.
    QDialog settings(&window);
    settings.setModal(true);
    if (modalOpen)
        settings.show();

    window.setWindowState(Qt::WindowMinimized);
    // Runs whatever the state change has posted before the result is looked at.
    QCoreApplication::processEvents();
    QCOMPARE(window.isHidden(), hidden);
    // Both signals are tied to real hiding: once each if the window went away, not at all if it
    // was merely minimised.
    QCOMPARE(hiddenSpy.count(), hidden ? 1 : 0);
    QCOMPARE(balloons.count(), hidden ? 1 : 0);
    QCOMPARE(window.closes, 0);
}

void TestCompanions::balloonOnlyOnce()
{
    MainWindowStub window;
    TrayIcon tray(&window, TrayPictures());
    tray.setTrayAvailableCheck([] { return true; });
    bool stored = false;
    int writes = 0;
    // The flag lives in two local variables here; counting the writes shows that it is stored once
    // and not at each minimise.
    tray.setMessageFlag([&] { return stored; }, [&](bool value) { stored = value; ++writes; });
    QSignalSpy balloons(&tray, &TrayIcon::balloonShown);
    window.show();

    // The first round finds the flag false, shows the balloon and stores true; rounds two and
    // three find it set and stay silent.
    for (int round = 0; round < 3; ++round) {
        window.setWindowState(Qt::WindowMinimized);
        QCoreApplication::processEvents();
        QVERIFY(window.isHidden());
        // Brings the window back, so that the next round starts from a normal state and minimising
        // is a change again.
        tray.ShowSettings1()->trigger();
        QVERIFY(window.isVisible());
    }
    QCOMPARE(balloons.count(), 1);
    // The signal carries the title first and the text second.
    QCOMPARE(balloons.first().at(0).toString(), QStringLiteral("Orvanta Free Video Converter"));
    QCOMPARE(balloons.first().at(1).toString(),
             QStringLiteral("Orvanta Free Video Converter has minimized to the systray for faster "
                            "access on next use. DoubleClick on this icon to open Orvanta Free "
                            "Video Converter."));
    QVERIFY(stored);
    QCOMPARE(writes, 1);
}

void TestCompanions::balloonFlagFromSettings()
{
    // A flag stored by an earlier run: no balloon on the first minimise.
    MainWindowStub window;
    TrayIcon tray(&window, TrayPictures());
    // The writer fails the test when it is called, since a flag that is already set must not be
    // written again.
    tray.setMessageFlag([] { return true; }, [](bool) { QFAIL("written although set"); });
    QSignalSpy balloons(&tray, &TrayIcon::balloonShown);
    // Calls the handler directly, so neither a shown window nor a tray check is needed.
    tray.CoolTrayIcon1MinimizeToTray();
    QCOMPARE(balloons.count(), 0);
}

void TestCompanions::aboutTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // A default QRect is invalid and stands for "do not check the position".
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("title") << "Label3D2"
                           << "Orvanta Free Video Converter" << QRect(1, 31, 313, 25);
    QTest::newRow("version") << "Label3D1"
                             << "Version 5.55" << QRect(14, 106, 288, 20);
    QTest::newRow("release") << "Label1"
                             << "Released on 14 May 2026" << QRect(9, 128, 297, 18);
    QTest::newRow("mail caption") << "Label2"
                                  << "E-mail :" << QRect();
    QTest::newRow("forum caption") << "Label4"
                                   << "Forum :" << QRect();
    QTest::newRow("site caption") << "Label3"
                                  << "Website:" << QRect();
    QTest::newRow("mail link") << "JvHotLink3" << ContactEmailAddress << QRect();
    QTest::newRow("forum link") << "JvLabel1" << SupportForumAddress << QRect();
    QTest::newRow("site link") << "JvHotLink1" << ProductWebPageAddress << QRect();
    QTest::newRow("close") << "SpeedButton2"
                           << "Close" << QRect(122, 273, 84, 27);
}

void TestCompanions::aboutTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, geometry);
    RecordingDesktop desktop;
    TAboutBox box(desktop);
    QCOMPARE(box.windowTitle(), QStringLiteral("About ..."));
    QCOMPARE(box.size(), QSize(324, 310));
    QCOMPARE(box.PageControl1()->tabText(0), QStringLiteral("Orvanta Free Video Converter"));
    QCOMPARE(box.PageControl1()->currentIndex(), 0);
    // The title bar offers no close button, so the window's own Close button has to do it.
    QVERIFY(!(box.windowFlags() & Qt::WindowCloseButtonHint));

    QWidget *control = box.findChild<QWidget *>(name);
    QVERIFY(control);
    // Read as a Qt property, because the rows mix labels and a button that share no class with a
    // text() method.
    QCOMPARE(control->property("text").toString(), text);
    if (geometry.isValid())
        QCOMPARE(control->geometry(), geometry);
}

void TestCompanions::aboutLinksOpen_data()
{
    QTest::addColumn<QString>("name");
    // The links that show their address open it unchanged, the mail one with mailto: in front; the
    // header picture and the title lying over it add the referrer.
    QTest::addColumn<QString>("opened");
    QTest::newRow("mail") << "JvHotLink3" << QStringLiteral("mailto:") + ContactEmailAddress;
    QTest::newRow("forum, plain") << "JvLabel1" << SupportForumAddress;
    QTest::newRow("website, plain") << "JvHotLink1" << ProductWebPageAddress;
    QTest::newRow("header picture") << "Image3" << AddressWithReferrer(ProductWebPageAddress);
    QTest::newRow("title over it") << "Label3D2" << AddressWithReferrer(ProductWebPageAddress);
}

void TestCompanions::aboutLinksOpen()
{
    QFETCH(QString, name);
    QFETCH(QString, opened);
    RecordingDesktop desktop;
    TAboutBox box(desktop);
    box.show();
    // The clicks go to child widgets, so the box has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto *widget = box.findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(widget, Qt::LeftButton);
    QCOMPARE(desktop.opened, QStringList{opened});
    // A right click must open nothing, so the list keeps its single entry.
    QTest::mouseClick(widget, Qt::RightButton);
    QCOMPARE(desktop.opened.size(), 1);
    QVERIFY(box.isVisible());
}

void TestCompanions::linkHoverLook()
{
    HotLinkLabel link(QStringLiteral("forum"), QStringLiteral("https://example.org"));
    link.show();
    QVERIFY(QTest::qWaitForWindowExposed(&link));
    // The real pointer may happen to be over the window when it appears; a leave event first gives
    // a known starting state.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&link, &leave);
    QVERIFY(!link.styleSheet().contains(QLatin1String("text-decoration: underline")));
    // The three points are the local, the window and the global position, which the look does not
    // depend on here.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(&link, &enter);
    QVERIFY(link.isHovered());
    QVERIFY(link.styleSheet().contains(QLatin1String("text-decoration: underline")));
    QVERIFY(link.styleSheet().contains(QLatin1String("#0000ff")));
    // The leave event from above is sent a second time, and must undo both the underline and the
    // colour.
    QCoreApplication::sendEvent(&link, &leave);
    QVERIFY(!link.isHovered());
    QVERIFY(link.styleSheet().contains(QLatin1String("#000000")));
}

void TestCompanions::aboutCloses()
{
    RecordingDesktop desktop;
    TAboutBox box(desktop);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::mouseClick(box.SpeedButton2(), Qt::LeftButton);
    QVERIFY(!box.isVisible());
    // The button ends the dialog as accepted, so callers see that result and not Rejected.
    QCOMPARE(box.result(), int(QDialog::Accepted));
    QVERIFY(desktop.opened.isEmpty());
}

void TestCompanions::dialogsHaveNoMinimiseOrMaximiseBox_data()
{
    QTest::addColumn<bool>("settings");
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("settings window") << true << true;
    QTest::newRow("About window") << false << false;
}

void TestCompanions::dialogsHaveNoMinimiseOrMaximiseBox()
{
    QFETCH(bool, settings);
    QFETCH(bool, closeBox);
    RecordingDesktop desktop;
    QWidget owner;
    // Declared after the owner so that it is destroyed first. The other way round the owner would
    // delete its child dialog and this pointer would delete it again.
    std::unique_ptr<QDialog> dialog;
    if (settings)
        dialog = std::make_unique<Tsettings_form>(&owner);
    else
        dialog = std::make_unique<TAboutBox>(desktop, &owner);

    const Qt::WindowFlags flags = dialog->windowFlags();
    // Without this hint the window system may add its default buttons, and the missing flags
    // checked below would not mean much.
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // The two dialogs differ here: settings keeps its close box, About has none.
    QCOMPARE(bool(flags & Qt::WindowCloseButtonHint), closeBox);
    QVERIFY(dialog->isModal());
}

void TestCompanions::referrerParameter_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");
    // The expected name=value pair is built from the same constants as the code uses, so changing
    // the value needs no edit here.
    const QString ref = ReferrerParameterName + QLatin1Char('=') + ReferrerParameterValue;
    // The first parameter is joined with "?", and with "&" where a query exists, as in the next
    // row.
    QTest::newRow("plain page") << "https://example.org/product/"
                                << "https://example.org/product/?" + ref;
    QTest::newRow("page with a query") << "https://example.org/p?lang=en"
                                       << "https://example.org/p?lang=en&" + ref;
    // An old value is replaced, not followed by a second parameter of the same name.
    QTest::newRow("referrer already there") << "https://example.org/p?" + ReferrerParameterName + "=old"
                                            << "https://example.org/p?" + ref;
}

void TestCompanions::referrerParameter()
{
    QFETCH(QString, address);
    QFETCH(QString, expected);
    QCOMPARE(AddressWithReferrer(address), expected);
}

void TestCompanions::helpLinks()
{
    RecordingDesktop desktop;
    OpenProductPage(desktop);
    OpenSupportForum(desktop);
    OpenSocialPage(desktop);
    // The product and forum pages get the referrer while the social page opens as it stands; the
    // order is that of the three calls.
    QCOMPARE(desktop.opened, QStringList({AddressWithReferrer(ProductWebPageAddress),
                                          AddressWithReferrer(SupportForumAddress),
                                          SocialMediaPageAddress}));
    // The comparison above uses AddressWithReferrer on its expected side too, so it could not
    // notice a function that adds nothing; this check does.
    QVERIFY(desktop.opened.at(0).contains(ReferrerParameterValue));
}

void TestCompanions::bannerStartsWithFirstInterval()
{
    PanelFixture f(false);
    PromoBanner banner(&f.panel, f.desktop);
    QVERIFY(banner.Timer1()->isActive());
    // 15000 ms, so the first banner comes after 15 seconds; building it starts the timer but
    // leaves the panel at its height.
    QCOMPARE(banner.Timer1()->interval(), 15000);
    QVERIFY(!banner.isShown());
    QCOMPARE(f.panel.height(), 144);
    QCOMPARE(banner.promo_label()->toolTip(), QStringLiteral("Click here for more details"));
    QCOMPARE(banner.promo_label()->cursor().shape(), Qt::PointingHandCursor);
    // The strip has its 21 pixels from the start, which is what the panel later grows by: 144 + 21
    // = 165.
    QCOMPARE(banner.JvPanel2()->height(), 21);
}

void TestCompanions::bannerGrowsPanelOnce_data()
{
    QTest::addColumn<bool>("withLayout");
    QTest::addColumn<bool>("windowShown");
    QTest::newRow("panel with a layout") << true << true;
    QTest::newRow("panel placed by hand") << false << true;
    // Hidden in the tray, the timer goes on ticking.
    QTest::newRow("main window hidden") << true << false;
}

void TestCompanions::bannerGrowsPanelOnce()
{
    QFETCH(bool, withLayout);
    QFETCH(bool, windowShown);
    PanelFixture f(withLayout);
    PromoBanner banner(&f.panel, f.desktop);
    // The hidden row skips this and the geometry checks further down, but the heights must come
    // out the same.
    if (windowShown) {
        f.panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.panel));
    }

    // Ticks that arrive while the banner is shown must not grow the panel again: it stays at 165
    // and does not go on to 186.
    for (int tick = 0; tick < 4; ++tick) {
        banner.Timer1Timer();
        QCOMPARE(f.panel.height(), 165);
        QVERIFY(banner.isShown());
        QVERIFY(banner.Timer1()->isActive());
        // After the first tick the interval is 480000 ms, which is 8 minutes.
        QCOMPARE(banner.Timer1()->interval(), 480000);
    }
    if (windowShown) {
        // Lets the layout place the strip before its position is read.
        QCoreApplication::processEvents();
        // The strip lies along the bottom; the rest of the panel keeps its room.
        QCOMPARE(banner.JvPanel2()->geometry(), QRect(0, 144, 888, 21));
        // The content keeps its 144 pixels, so the strip takes the added room and none of the old.
        QCOMPARE(f.content->height(), 144);
        QVERIFY(banner.promo_label()->isVisible());
    }

    // A click takes back the 21 pixels, but the timer runs on, so the banner returns with a later
    // tick.
    banner.promo_labelClick();
    QCOMPARE(f.panel.height(), 144);
    QVERIFY(!banner.isShown());
    QVERIFY(banner.Timer1()->isActive());
    // A second click on a hidden banner must not shrink the panel again.
    banner.promo_labelClick();
    QCOMPARE(f.panel.height(), 144);
    // After being clicked away the banner must be able to grow the panel again.
    banner.Timer1Timer();
    QCOMPARE(f.panel.height(), 165);
}

// Checks that texts and keywords pair off one to one. A click finds its page by searching the
// shown text for keywords, so a shared keyword would open two pages and a missing one none.
void TestCompanions::bannerKeywordRule()
{
    const QList<QString> &texts = PromoBanner::Texts();
    const QList<PromoBanner::Link> &links = PromoBanner::Links();
    QCOMPARE(texts.size(), 5);
    QCOMPARE(links.size(), 5);
    // A set drops duplicates, so five entries at the end mean five different addresses.
    QSet<QString> addresses;
    for (const PromoBanner::Link &link : links) {
        QVERIFY(!link.keyword.isEmpty());
        QVERIFY(link.address.startsWith(QLatin1String("https://")));
        addresses.insert(link.address);
        int holders = 0;
        for (const QString &text : texts)
            holders += text.contains(link.keyword, Qt::CaseSensitive) ? 1 : 0;
        QVERIFY2(holders == 1, qPrintable(link.keyword));
    }
    QCOMPARE(addresses.size(), 5);
    // The other direction is needed too: each keyword could sit in one text while two of them
    // share it and another text has none.
    for (const QString &text : texts) {
        int keywords = 0;
        for (const PromoBanner::Link &link : links)
            keywords += text.contains(link.keyword, Qt::CaseSensitive) ? 1 : 0;
        QVERIFY2(keywords == 1, qPrintable(text));
    }
}

void TestCompanions::bannerClickOpens_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("opened");
    const QList<QString> &texts = PromoBanner::Texts();
    const QList<PromoBanner::Link> &links = PromoBanner::Links();
    // The rows come from the tables themselves, so a new text is covered without an edit here;
    // with the one-to-one rule each text gives one row.
    for (int entry = 0; entry < texts.size(); ++entry) {
        for (const PromoBanner::Link &link : links) {
            if (texts.at(entry).contains(link.keyword))
                QTest::addRow("entry %d", entry) << texts.at(entry) << QStringList{link.address};
        }
    }
    // The text names keyword 3 before keyword 0, yet page 0 opens first: the order is that of
    // Links(), not that of the words.
    QTest::newRow("two keywords open two pages, in keyword order")
        << links.at(3).keyword + QStringLiteral(" and ") + links.at(0).keyword
        << QStringList{links.at(0).address, links.at(3).address};
    // This needs at least one lower-case letter in the first keyword; otherwise toUpper() changes
    // nothing and the page would open.
    QTest::newRow("keywords are case-sensitive") << links.at(0).keyword.toUpper() << QStringList();
    QTest::newRow("no keyword") << "Hello" << QStringList();
}

void TestCompanions::bannerClickOpens()
{
    QFETCH(QString, text);
    QFETCH(QStringList, opened);
    PanelFixture f(false);
    PromoBanner banner(&f.panel, f.desktop);
    f.panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.panel));
    // The tick comes first because it sets a text of its own, which the next line replaces.
    banner.Timer1Timer();
    banner.promo_label()->setText(text);
    QVERIFY(banner.promo_label()->isVisible());

    QTest::mouseClick(banner.promo_label(), Qt::LeftButton);
    QCOMPARE(f.desktop.opened, opened);
    // The banner goes away on any of these clicks, also where the text holds no keyword and
    // nothing was opened.
    QVERIFY(!banner.isShown());
    QCOMPARE(f.panel.height(), 144);
}

void TestCompanions::bannerPickDistribution()
{
    // One counter for each text; an entry outside 0 to 4 would index past the list.
    QList<int> byRule(5, 0);
    // The 26 draws from 0 to 25 fall on five texts: 26 = 5 * 5 + 1, so one text, the first, gets a
    // sixth draw.
    for (int draw = 0; draw <= 25; ++draw)
        ++byRule[PromoBanner::EntryForDraw(draw)];
    QCOMPARE(byRule, QList<int>({6, 5, 5, 5, 5}));

    // Through the timer: each of the 26 draws once shows each text as often.
    PanelFixture f(false);
    PromoBanner banner(&f.panel, f.desktop);
    int next = 0;
    // Feeds 0, 1, 2 and so on in place of random numbers. A tick has to take exactly one draw, or
    // the counts would no longer match those made above.
    banner.setDraw([&] { return next++; });
    QSignalSpy shown(&banner, &PromoBanner::bannerShown);
    QList<int> byTimer(5, 0);
    for (int tick = 0; tick < 26; ++tick) {
        banner.Timer1Timer();
        // The signal's first argument is the index of the text just shown, which the label must
        // agree with.
        const int entry = shown.last().first().toInt();
        QCOMPARE(banner.promo_label()->text(), PromoBanner::Texts().at(entry));
        ++byTimer[entry];
    }
    QCOMPARE(byTimer, byRule);
}

void TestCompanions::bannerDefaultDrawCoversRange()
{
    QList<int> counts(26, 0);
    const int draws = 26000;
    for (int i = 0; i < draws; ++i) {
        const int value = PromoBanner::DefaultDraw();
        // The range is checked before the value is used as an index into the 26 counters.
        QVERIFY(value >= 0 && value <= 25);
        ++counts[value];
    }
    // Expected 1000 each; 800..1200 is more than six standard deviations wide.
    for (int value = 0; value < 26; ++value)
        QVERIFY2(counts[value] > 800 && counts[value] < 1200, qPrintable(QString::number(value)));
}

QTEST_MAIN(TestCompanions)
#include "tst_ui_companions.moc"
