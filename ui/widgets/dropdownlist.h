#pragma once

#include <QComboBox>

// A drop-down list whose open list is as wide as its longest item, also where the
// closed box is narrower: the items are never cut.
class DropDownList : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;

    void showPopup() override;
};
