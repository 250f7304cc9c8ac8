/*
 * Paints one of two SVG pictures, chosen by whether the button is down, and passes a click on to
 * the opener of the social page.
 */
#include "ui/socialbutton.h"

#include "ui/helplinks.h"
#include "ui/uiresources.h"

#include <QPainter>
#include <QSvgRenderer>

SocialButton::SocialButton(Desktop &desktop, QWidget *parent)
    : QAbstractButton(parent)
    , m_desktop(desktop)
{
    InitUiResources();
    setObjectName(QStringLiteral("JvImage2"));
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Follow us and hear first about new versions and free tools"));
    setFocusPolicy(Qt::NoFocus);
    resize(sizeHint());
    connect(this, &QAbstractButton::clicked, this, &SocialButton::JvImage2Click);
}

QSize SocialButton::sizeHint() const
{
    return {120, 32};
}

void SocialButton::JvImage2Click()
{
    OpenSocialPage(m_desktop);
}

void SocialButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Chosen anew at each paint; QAbstractButton repaints itself when its pressed state changes.
    QSvgRenderer picture(isDown() ? QStringLiteral(":/pictures/social_pressed.svg")
                                  : QStringLiteral(":/pictures/social.svg"));
    // Without this the picture would be stretched when the button is not 120 by 32.
    picture.setAspectRatioMode(Qt::KeepAspectRatio);
    picture.render(&painter, rect());
}
