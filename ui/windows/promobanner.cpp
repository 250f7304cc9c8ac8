/*
 * Runs a text strip that a timer brings up and a click takes away. The constructor builds the
 * strip hidden and starts the timer; each timeout enlarges the panel if needed, picks a text and
 * shows the strip. A left click reaches the label through the event filter, opens the pages that
 * match the text on show, then hides the strip and gives the height back. Whether the strip is
 * hidden is the one piece of state that pairs each growth with one shrink, so show and hide it
 * only together with growPanel.
 */
#include "ui/windows/promobanner.h"

#include "shell/buildsettings.h"
#include "shell/desktop.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QTimer>
#include <QVBoxLayout>

// EntryForDraw yields 0 to 4 and indexes this list directly, so it needs at least five texts. Each
// text must also contain a keyword from Links(), in the same letter case, or a click on it opens
// nothing.
const QList<QString> &PromoBanner::Texts()
{
    static const QList<QString> texts = {
        QStringLiteral("New! Orvanta Free Audio Converter turns your music into MP3, AAC or FLAC in one click."),
        QStringLiteral("Put your videos on a disc with Orvanta Free DVD Burner - menus included, free of charge."),
        QStringLiteral("Cut, join and trim your clips in seconds with Orvanta Free Video Editor."),
        QStringLiteral("Save videos from the web for later with Orvanta Free Video Downloader."),
        QStringLiteral("Turn your holiday photos into a movie with Orvanta Photo Slideshow Maker."),
    };
    return texts;
}

// Each of the present texts holds exactly one of these keywords, so a click opens one page. Check
// that again when a text or keyword changes.
const QList<PromoBanner::Link> &PromoBanner::Links()
{
    // Checked in this order, which is not the order of the texts.
    static const QList<Link> links = {
        {QStringLiteral("Slideshow"), BannerSlideshowAddress},
        {QStringLiteral("Audio Converter"), BannerAudioConverterAddress},
        {QStringLiteral("Downloader"), BannerDownloaderAddress},
        {QStringLiteral("DVD Burner"), BannerDvdBurnerAddress},
        {QStringLiteral("Video Editor"), BannerVideoEditorAddress},
    };
    return links;
}

int PromoBanner::DefaultDraw()
{
    // The bound is exclusive, so the highest result is 25.
    return int(QRandomGenerator::global()->bounded(26));
}

// The label is created as a child of the strip, so m_strip must stay declared before m_label in
// the class: members are initialised in declaration order.
PromoBanner::PromoBanner(QWidget *settingsPanel, Desktop &desktop, QObject *parent)
    : QObject(parent ? parent : settingsPanel)
    , m_panel(settingsPanel)
    , m_desktop(desktop)
    , m_timer(new QTimer(this))
    , m_strip(new QFrame(settingsPanel))
    , m_label(new QLabel(Texts().first(), m_strip))
    , m_draw(&PromoBanner::DefaultDraw)
{
    m_strip->setObjectName(QStringLiteral("JvPanel2"));
    m_strip->setFixedHeight(StripHeight);
    // Its own sheet keeps the strip grey with white text under every skin.
    m_strip->setStyleSheet(QStringLiteral(
        "#JvPanel2 { background: rgb(128, 128, 128); border: 1px solid rgb(96, 96, 96); }"
        "#promo_label { color: #ffffff; background: transparent; }"));
    auto *stripLayout = new QHBoxLayout(m_strip);
    stripLayout->setContentsMargins(4, 0, 4, 0);
    stripLayout->addWidget(m_label);

    m_label->setObjectName(QStringLiteral("promo_label"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    font.setBold(true);
    m_label->setFont(font);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setCursor(Qt::PointingHandCursor);
    m_label->setToolTip(QStringLiteral("Click here for more details"));
    // QLabel has no click signal, so the click is picked out of its mouse events in eventFilter.
    m_label->installEventFilter(this);

    // In a vertical or grid layout the strip takes the bottom row; otherwise
    // it is kept along the bottom edge by hand.
    if (auto *box = qobject_cast<QVBoxLayout *>(settingsPanel->layout())) {
        box->addWidget(m_strip);
        m_stripInLayout = true;
    } else if (auto *grid = qobject_cast<QGridLayout *>(settingsPanel->layout())) {
        // rowCount() is the index just past the last row, so the strip gets a new row across the
        // full width of the grid.
        grid->addWidget(m_strip, grid->rowCount(), 0, 1, qMax(1, grid->columnCount()));
        m_stripInLayout = true;
    } else {
        // Without such a layout nothing moves the strip when the panel changes size, so its resize
        // events are watched.
        settingsPanel->installEventFilter(this);
        placeStrip();
    }
    // Hidden explicitly, so that showing the panel does not show the strip before the first
    // timeout.
    m_strip->hide();
    m_label->hide();

    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(FirstInterval);
    connect(m_timer, &QTimer::timeout, this, &PromoBanner::Timer1Timer);
    m_timer->start();
}

bool PromoBanner::isShown() const
{
    // isHidden, not isVisible: the main window may itself be hidden in the tray.
    return !m_strip->isHidden();
}

void PromoBanner::Timer1Timer()
{
    m_timer->stop();
    // A strip still up from the last round only changes its text. A panel 100 high becomes 121 at
    // the first timeout and stays 121 at the next.
    if (!isShown())
        growPanel(StripHeight);
    const int draw = m_draw();
    // Clamped because setDraw may supply another source: 7 gives entry 2, and 40 is cut to 25,
    // which gives entry 0.
    const int entry = EntryForDraw(qBound(0, draw, 25));
    m_label->setText(Texts().at(entry));
    m_strip->show();
    m_label->show();
    m_strip->raise();
    m_timer->setInterval(LaterInterval);
    m_timer->start();
    emit bannerShown(entry);
}

void PromoBanner::promo_labelClick()
{
    // The pages follow from the text on the label, not from a stored entry, and the loop goes on
    // after a match.
    const QString text = m_label->text();
    for (const Link &link : Links()) {
        if (text.contains(link.keyword, Qt::CaseSensitive))
            m_desktop.open(link.address);
    }
    // A direct call while the strip is hidden still opens the page, but must not take 21 pixels
    // from a panel that never grew.
    if (!isShown())
        return;
    m_label->hide();
    m_strip->hide();
    growPanel(-StripHeight);
}

bool PromoBanner::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_label && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        promo_labelClick();
        return true;
    }
    if (watched == m_panel && event->type() == QEvent::Resize)
        placeStrip();
    return QObject::eventFilter(watched, event);
}

void PromoBanner::growPanel(int by)
{
    // The lower panel has a fixed height; keep it fixed at the new height.
    m_panel->setFixedHeight(qMax(0, m_panel->height() + by));
    // Placed here as well as on resize, because a hidden panel receives its resize event only when
    // it is next shown.
    placeStrip();
}

void PromoBanner::placeStrip()
{
    // Does nothing when a layout owns the strip's position. Otherwise a panel 121 high puts it at
    // y = 100.
    if (!m_stripInLayout)
        m_strip->setGeometry(0, m_panel->height() - StripHeight, m_panel->width(), StripHeight);
}
