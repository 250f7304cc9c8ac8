#pragma once

#include <QString>
#include <optional>

class QObject;

// How the language code reaches the captions and hints of a window's components
// without knowing their classes: the widgets library implements it for labels,
// buttons, group boxes, menus and actions; tests implement it on plain objects.
class CaptionAccess
{
public:
    virtual ~CaptionAccess() = default;

    // The component's caption; nothing when it has no caption at all (edits, lists,
    // panels without text), which is not the same as an empty caption.
    virtual std::optional<QString> caption(const QObject *component) const = 0;
    virtual void setCaption(QObject *component, const QString &caption) const = 0;
    // The hint shown when the mouse rests on the component.
    virtual void setHint(QObject *component, const QString &hint) const = 0;
};
