#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

class BlockProgressBar;

// The overall bar is drawn by hand; this tells a screen reader that it is a
// progress bar from 0 to 100 and how far it is, as the platform's bar would.
class BlockProgressBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit BlockProgressBarAccessible(BlockProgressBar *bar);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant &) override { }
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    BlockProgressBar *bar() const;
};
