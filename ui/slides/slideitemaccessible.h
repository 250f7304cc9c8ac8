#pragma once

#include <QAccessibleInterface>
#include <QPointer>
#include <QString>

class SlideGridView;

// One slide as a screen reader meets it: a single list item that reads the file
// name and its state ("clip.mp4, Converting file..., 17 %, Ready in: ..."), with the
// details line as its description. It follows its slide by VideoID, so it stays the
// same item when slides above it are moved or removed.
class SlideItemAccessible : public QAccessibleInterface
{
public:
    SlideItemAccessible(SlideGridView *view, const QString &videoId);

    QString videoId() const { return m_videoId; }
    // The slide's row now; -1 once it is gone.
    int row() const;

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;

private:
    QPointer<SlideGridView> m_view;
    QString m_videoId;
};
