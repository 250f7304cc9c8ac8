#pragma once

#include <QToolButton>

// A tool button that shows the keyboard focus also under the platform's own look
// ("No Skin"), whose tool buttons draw none: a frame in the highlight colour inside
// its edge. The skins draw a focus frame of their own in their style sheet.
class FocusedToolButton : public QToolButton
{
    Q_OBJECT

public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent *event) override;
};
