#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class SlideGridView;
class VideoGridModel;

// The slide grid as a screen reader meets it: a list of one item per slide
// (SlideItemAccessible) instead of a table of every column of the grid model, whose
// cells (thumbnail "0", state word, VideoID, byte size) mean nothing read aloud.
// The list tells when the text of a slide changes, so the reader can announce it.
class SlideListAccessible : public QAccessibleWidget
{
public:
    explicit SlideListAccessible(SlideGridView *view);
    ~SlideListAccessible() override;

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

private:
    SlideGridView *view() const;
    void watchModel() const;
    void slidesChanged(int first, int last);
    void forgetGoneSlides();

    // The items made so far, by VideoID; the accessibility cache owns them.
    mutable QHash<QString, QAccessible::Id> m_items;
    // What each slide was last heard as, so only a real change is announced.
    QHash<QString, QString> m_spoken;
    // Holds the connections to the model: they end with this interface.
    mutable QObject m_context;
    mutable QPointer<VideoGridModel> m_watched;
};
