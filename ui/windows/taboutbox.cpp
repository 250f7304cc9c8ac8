/*
 * Builds a fixed-size dialog at absolute positions and passes its clicks on to the desktop. The
 * link labels send their address by signal to openLink, while the header picture and the title
 * over it share one click action through the event filter. Fonts come from one style sheet that
 * finds controls by object name, so renaming a control also changes its look. Each time the dialog
 * is shown it is centred on the primary screen.
 */
#include "ui/windows/taboutbox.h"

#include "shell/buildsettings.h"
#include "shell/desktop.h"
#include "ui/uiresources.h"
#include "ui/widgets/hotlinklabel.h"
#include "ui/widgets/label3d.h"
#include "ui/windows/fixeddialogflags.h"
#include "ui/windows/helplinks.h"

#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QSvgRenderer>
#include <QPainter>
#include <QTabWidget>
#include <QToolButton>

namespace {

// The window's fonts. Its own sheet, because opened over the main window it
// inherits that window's sheet, whose font rule would reach every control here.
const char *const kFonts = R"(
QWidget { font-family: Tahoma; font-size: 12px; }
#Label3D2 { font-family: Tahoma; font-size: 23px; }
#Label3D3 { font-family: Verdana; font-size: 17px; font-weight: bold; }
#Label3D1 { font-family: Arial; font-size: 17px; font-weight: bold; }
#Label1 { font-family: Arial; font-size: 15px; }
#Label2, #Label3, #Label4 { font-family: Arial; font-size: 13px; font-weight: bold; }
)";

// Draws an SVG stretched to the given size. A new pixmap holds undefined pixels, so it is made
// transparent first; parts the picture does not cover stay see-through.
QPixmap renderPicture(const QString &path, const QSize &size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QSvgRenderer(path).render(&painter);
    return pixmap;
}

// Makes a label just large enough for its text, at a fixed position.
QLabel *caption(const char *name, const QString &text, const QPoint &at, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name)); // before sizing: the font comes by name
    label->move(at);
    label->adjustSize();
    return label;
}

} // namespace

TAboutBox::TAboutBox(Desktop &desktop, QWidget *parent)
    : QDialog(parent, FixedDialogFlags(false))
    , m_desktop(desktop)
{
    // Comes before the first use of a ":/pictures" path below.
    InitUiResources();
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About ..."));
    setWindowIcon(QIcon(QStringLiteral(":/pictures/program_icon.svg")));
    setModal(true);
    // The positions below are absolute and fit this size only, so a change here means moving the
    // controls too.
    setFixedSize(324, 310);
    setStyleSheet(QString::fromLatin1(kFonts));

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    // The pages end at y = 262, which leaves the strip below them for the Close button at 273.
    m_pages->setGeometry(1, 0, 324, 262);
    // Created without a parent; addTab hands it to the tab widget, which then owns it and the
    // controls on it.
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("TabSheet1"));
    m_pages->addTab(sheet, QStringLiteral("Orvanta Free Video Converter"));

    m_header = new QLabel(sheet);
    m_header->setObjectName(QStringLiteral("Image3"));
    m_header->setGeometry(0, 0, 316, 79);
    m_header->setScaledContents(true);
    m_header->setPixmap(renderPicture(QStringLiteral(":/pictures/about_header.svg"), {316, 79}));
    m_header->setCursor(Qt::PointingHandCursor);
    // A plain label reports no clicks, so eventFilter looks for them.
    m_header->installEventFilter(this);

    // Created after the picture, so it is stacked in front of it. It covers y = 31 to 56 of the
    // picture's 79 rows and would take the clicks there, hence its own cursor and event filter.
    m_title = new Label3D(QStringLiteral("Orvanta Free Video Converter"), Label3D::Look::Shadowed,
                          sheet);
    m_title->setObjectName(QStringLiteral("Label3D2"));
    m_title->setGeometry(1, 31, 313, 25);
    // Sets the colour only; the font still comes from the dialog's sheet through the name
    // Label3D2.
    m_title->setStyleSheet(QStringLiteral("color: #ffffff;"));
    m_title->setCursor(Qt::PointingHandCursor);
    m_title->installEventFilter(this);

    auto *developer = new Label3D(QStringLiteral("Developed by Orvanta Software"),
                                  Label3D::Look::Raised, sheet);
    developer->setObjectName(QStringLiteral("Label3D3"));
    developer->setGeometry(14, 81, 288, 20);
    developer->setStyleSheet(QStringLiteral("color: #1c4fb0;"));

    auto *version = new Label3D(QStringLiteral("Version ") + ProgramVersion, Label3D::Look::Raised, sheet);
    version->setObjectName(QStringLiteral("Label3D1"));
    version->setGeometry(14, 106, 288, 20);
    version->setStyleSheet(QStringLiteral("color: #000000;"));

    auto *released = new QLabel(QStringLiteral("Released on 14 May 2026"), sheet);
    released->setObjectName(QStringLiteral("Label1"));
    released->setGeometry(9, 128, 297, 18);
    released->setAlignment(Qt::AlignCenter);

    auto *bevel = new QFrame(sheet);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::StyledPanel);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(2, 168, 311, 60);
    // The captions and links share this area with the frame, so it goes to the back of the sheet.
    bevel->lower();

    caption("Label2", QStringLiteral("E-mail :"), {8, 171}, sheet);
    caption("Label4", QStringLiteral("Forum :"), {8, 190}, sheet);
    caption("Label3", QStringLiteral("Website:"), {8, 208}, sheet);

    // The labels show the plain addresses and open exactly what they show.
    m_mail = new HotLinkLabel(ContactEmailAddress, QStringLiteral("mailto:") + ContactEmailAddress,
                              sheet);
    m_mail->setObjectName(QStringLiteral("JvHotLink3"));
    m_forum = new HotLinkLabel(SupportForumAddress, SupportForumAddress, sheet);
    m_forum->setObjectName(QStringLiteral("JvLabel1"));
    m_site = new HotLinkLabel(ProductWebPageAddress, ProductWebPageAddress, sheet);
    m_site->setObjectName(QStringLiteral("JvHotLink1"));
    // The tops come out as 171, 190 and 208, level with the three captions: a step of 19 after the
    // mail link, then 18. Keep them in line with the caption positions above.
    int top = 171;
    for (HotLinkLabel *link : {m_mail, m_forum, m_site}) {
        link->move(68, top);
        link->resize(243, 17);
        top += link == m_mail ? 19 : 18;
        // The signal carries the address to open, so one slot serves all three links.
        connect(link, &HotLinkLabel::clicked, this, &TAboutBox::openLink);
    }

    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("SpeedButton2"));
    m_close->setText(QStringLiteral("Close"));
    m_close->setIcon(QIcon(QStringLiteral(":/pictures/close.svg")));
    m_close->setIconSize({16, 16});
    m_close->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_close->setAutoRaise(true);
    m_close->setGeometry(122, 273, 84, 27);
    connect(m_close, &QToolButton::clicked, this, &TAboutBox::SpeedButton2Click);

    m_pages->setCurrentIndex(0);
}

// Shared by the picture and the title, which both lead to the product page.
void TAboutBox::Image3Click()
{
    OpenProductPage(m_desktop);
}

void TAboutBox::SpeedButton2Click()
{
    // Closes the dialog with the Accepted result; there is nothing to confirm or save.
    accept();
}

void TAboutBox::openLink(const QString &address)
{
    m_desktop.open(address);
}

bool TAboutBox::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested before the cast, since only a mouse event may be read as QMouseEvent. A
    // left release is consumed here; other buttons and events go on to the normal handling.
    if ((watched == m_header || watched == m_title) && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Image3Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Subtracting the dialog's own centre turns the screen's centre into a top-left position. On a
// work area of 1920 by 1040 at the origin, (959, 519) minus (161, 154) gives (798, 365). With no
// primary screen the position is left as it is.
void TAboutBox::showEvent(QShowEvent *event)
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}
