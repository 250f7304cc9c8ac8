#pragma once

#include <QAbstractButton>

class Desktop;

// The picture button JvImage2 that leads to the maker's social-media page:
// hand cursor, an inviting hint and a second picture while pressed.
class SocialButton : public QAbstractButton
{
    Q_OBJECT

public:
    SocialButton(Desktop &desktop, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    void JvImage2Click();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Desktop &m_desktop;
};
