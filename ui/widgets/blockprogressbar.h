#pragma once

#include <QWidget>

// The overall progress bar: a row of blocks whose colour runs from light to blue
// as they fill, with the percentage in bold in its centre. Values outside 0 to 100
// show the nearer bound.
class BlockProgressBar : public QWidget
{
    Q_OBJECT

public:
    explicit BlockProgressBar(QWidget *parent = nullptr);

    int value() const { return m_value; }
    void setValue(int value);

    QSize sizeHint() const override { return {180, 22}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_value = 0;
};
