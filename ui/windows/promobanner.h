#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class Desktop;
class QFrame;
class QLabel;
class QTimer;
class QWidget;

// The one-line banner at the bottom of the main window's lower panel. Timer1
// shows it 15 s after creation and then every 8 minutes with a text picked at
// random; a click opens the page of every keyword the text holds and hides it.
// The lower panel grows by the strip's height while the strip is shown, so the
// rest of the panel keeps its size and the list above gives up the room.
class PromoBanner : public QObject
{
    Q_OBJECT

public:
    struct Link
    {
        QString keyword;
        QString address;
    };

    static constexpr int FirstInterval = 15000;
    static constexpr int LaterInterval = 480000;
    static constexpr int StripHeight = 21;

    // The banner texts, entries 0 to 4. Not translated.
    static const QList<QString> &Texts();
    // The keyword and page pairs, in the order a click checks them.
    static const QList<Link> &Links();
    // The entry for a drawn number 0..25: entry 0 has 6 chances in 26, the others 5.
    static int EntryForDraw(int draw) { return draw % 5; }
    // A uniform draw of 0..25 from the system's random source.
    static int DefaultDraw();

    // The strip and its label become children of settingsPanel, placed along
    // its bottom; the timer starts at once.
    PromoBanner(QWidget *settingsPanel, Desktop &desktop, QObject *parent = nullptr);

    // Replaces the random source; it must give a number from 0 to 25.
    void setDraw(std::function<int()> draw) { m_draw = std::move(draw); }

    QTimer *Timer1() const { return m_timer; }
    QFrame *JvPanel2() const { return m_strip; }
    QLabel *promo_label() const { return m_label; }
    bool isShown() const;

    void Timer1Timer();
    void promo_labelClick();

signals:
    void bannerShown(int entry);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void growPanel(int by);
    void placeStrip();

    QWidget *m_panel;
    Desktop &m_desktop;
    QTimer *m_timer;
    QFrame *m_strip;
    QLabel *m_label;
    bool m_stripInLayout = false;
    std::function<int()> m_draw;
};
