#pragma once

#include "i18n/captionaccess.h"

// Captions of the widgets a window is built from: the text of labels and buttons,
// the title of group boxes and menus, the text of menu actions. Hints are tooltips.
// Edits, lists and other widgets have no caption, so a language file never
// overwrites what the user typed or picked.
class WidgetCaptionAccess final : public CaptionAccess
{
public:
    std::optional<QString> caption(const QObject *component) const override;
    void setCaption(QObject *component, const QString &caption) const override;
    void setHint(QObject *component, const QString &hint) const override;
    // Dialogs and other top-level windows; menus and hint windows still belong to their window.
    bool isWindowOfItsOwn(const QObject *component) const override;
};
