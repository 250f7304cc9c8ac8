/*
 * Keeps one frameless window that sizes itself to a text, paints it beside an arrow field and
 * hides itself again. showHint() stores the text, the widget and the rectangle the mouse must stay
 * in, then starts the hide timer. paintEvent() draws from that state, and eventFilter() checks
 * later events against it.
 */
#include "ui/widgets/hintwindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace {
constexpr int kArrowField = 14;
constexpr int kMaxTextWidth = 150;
constexpr int kPadding = 4;
const QColor kBorder(0, 0, 196);
const QColor kArrowFieldColour(105, 153, 233);
}

HintWindow *HintWindow::instance()
{
    // The pointer turns null once the window is deleted, which the constructor ties to the end of
    // the application, so a dangling window is not returned.
    static QPointer<HintWindow> window;
    if (!window)
        window = new HintWindow;
    return window;
}

HintWindow::HintWindow()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont hintFont(QStringLiteral("Carlito"));
    hintFont.setPixelSize(12);
    setFont(hintFont);
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(10000);
    connect(&m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QObject::deleteLater);
}

void HintWindow::showHint(const QPoint &globalPos, const QString &text, QWidget *widget,
                          const QRect &rect)
{
    if (text.isEmpty()) {
        hide();
        return;
    }
    if (m_widget != widget) {
        if (m_widget)
            m_widget->removeEventFilter(this);
        m_widget = widget;
    }
    // Qt removes an earlier registration of the same filter before adding it, so repeated hints on
    // one widget do not pile up calls.
    if (m_widget)
        m_widget->installEventFilter(this);
    if (qApp)
        qApp->installEventFilter(this);
    m_text = text;
    m_rect = rect.isValid() ? rect : (widget ? widget->rect() : QRect());

    const QFontMetrics metrics(font());
    const QRect bounds = metrics.boundingRect(QRect(0, 0, kMaxTextWidth, 10000),
                                              Qt::TextWordWrap, text);
    // A text 100 wide and 15 high, at least one line, gives 14 + 100 + 8 + 2 = 124 by 15 + 8 + 2 =
    // 25. textRect() takes the same margins off again, so the two must change together.
    const QSize size(kArrowField + bounds.width() + 2 * kPadding + 2,
                     std::max(bounds.height(), metrics.height()) + 2 * kPadding + 2);
    QPoint at = globalPos + QPoint(2, 20);
    if (const QScreen *screen = QGuiApplication::screenAt(globalPos)) {
        const QRect area = screen->availableGeometry();
        // std::clamp needs an upper bound no lower than the lower one; the inner max ensures that
        // when the hint is wider than the screen.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - size.width())));
        // Near the bottom edge the hint goes above the pointer instead of below it.
        if (at.y() + size.height() > area.bottom())
            at.setY(globalPos.y() - size.height() - 4);
    }
    setGeometry(QRect(at, size));
    show();

    update();
    // Starting a running timer restarts it, so a new hint gets its full ten seconds.
    m_hideTimer.start();
}

QRect HintWindow::textRect() const
{
    return rect().adjusted(kArrowField + 1 + kPadding, 1 + kPadding, -1 - kPadding, -1 - kPadding);
}

void HintWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const QRect field(1, 1, kArrowField, height() - 2);
    painter.fillRect(field, kArrowFieldColour);
    // A small white arrow pointing at the text.
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF c(field.center().x() + 0.5, 1 + kPadding + QFontMetrics(font()).height() / 2.0);
    QPainterPath arrow;
    arrow.moveTo(c.x() - 3, c.y() - 4);
    arrow.lineTo(c.x() + 3, c.y());
    arrow.lineTo(c.x() - 3, c.y() + 4);
    arrow.closeSubpath();
    painter.fillPath(arrow, Qt::white);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(kBorder);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(Qt::black);
    painter.drawText(textRect(), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, m_text);
}

bool HintWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (!isVisible())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::WindowDeactivate:
    case QEvent::FocusOut:
        hide();
        break;
    case QEvent::Leave:
        if (watched == m_widget)
            hide();
        break;
    case QEvent::MouseMove:
        if (watched == m_widget) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // The position is relative to the watched widget, as m_rect is.
            if (!m_rect.contains(mouse->position().toPoint()))
                hide();
        }
        break;
    default:
        break;
    }
    // Events are only observed: the click or key that hides the hint still reaches its target.
    return false;
}
