#pragma once

#include <QList>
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
    // True for a window of its own (a dialog) that merely has window as its parent:
    // its components belong to it, not to window.
    virtual bool isWindowOfItsOwn(const QObject *component) const;

    // The named components that window owns, in the order of the object tree: its
    // descendants, except those inside a window of its own.
    QList<QObject *> ownedComponents(QObject *window) const;
    // The first owned component called name; nullptr when there is none.
    QObject *ownedComponent(QObject *window, const QString &name) const;
};
