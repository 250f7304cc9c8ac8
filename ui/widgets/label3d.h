#pragma once

#include <QLabel>

// A label whose text stands out: Shadowed drops a dark shadow below right,
// Raised adds a light edge above left and a dark one below right.
class Label3D : public QLabel
{
    Q_OBJECT

public:
    enum class Look {
        Shadowed,
        Raised
    };

    Label3D(const QString &text, Look look, QWidget *parent = nullptr);

    Look look() const { return m_look; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
};
