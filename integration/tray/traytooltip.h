#pragma once

#include <QObject>
#include <QString>

class EntryRows;
class EntrySummary;
class QSystemTrayIcon;

// Keeps the tray icon's tooltip telling how far the list is: the files done,
// converting and waiting, and when the slowest running one will be ready. With
// none of them it is the program's name alone.
class TrayToolTip : public QObject
{
    Q_OBJECT

public:
    static const QString ProgramName;
    // The English labels, translated when shown.
    static const QString DoneText;
    static const QString ConvertingText;
    static const QString WaitingText;

    TrayToolTip(EntryRows &rows, QSystemTrayIcon *icon, QObject *parent = nullptr);

    static QString text(const EntrySummary &summary);
    // Writes the tooltip anew, in the language of now.
    void update();

private:
    const EntryRows &m_rows;
    QSystemTrayIcon *m_icon;
};
