#pragma once

#include <QFileDialog>

class QLabel;

// The folder dialog of a folder intake: folders only, no button that makes a new
// folder, and a status text above the folders that says what to pick. Qt's own
// dialog is used rather than the platform's, which can do neither.
class BrowseForFolderDialog : public QFileDialog
{
    Q_OBJECT

public:
    explicit BrowseForFolderDialog(QWidget *parent = nullptr);

    void setStatusText(const QString &text);
    QString statusText() const;

    // Opens the dialog modally; the chosen folder, or an empty text when cancelled.
    static QString getFolder(QWidget *parent, const QString &statusText);

private:
    QLabel *m_status;
};
