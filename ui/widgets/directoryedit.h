#pragma once

#include <QLineEdit>
#include <functional>

class QAction;

// A folder edit with a browse button at its right end. The browse button asks the
// folder chooser (the system's folder dialog unless replaced) and puts the chosen
// folder into the edit; a cancelled choice changes nothing.
class DirectoryEdit : public QLineEdit
{
    Q_OBJECT

public:
    using Chooser = std::function<QString(QWidget *parent, const QString &prompt,
                                          const QString &startFolder)>;

    explicit DirectoryEdit(QWidget *parent = nullptr);

    void setPrompt(const QString &prompt);
    QString prompt() const { return m_prompt; }
    void setChooser(Chooser chooser) { m_chooser = std::move(chooser); }
    QAction *browseAction() const { return m_browse; }
    // The name a screen reader gives the browse button, which shows only its picture.
    void setBrowseName(const QString &name);

public slots:
    void browse();

protected:
    // F4 and Alt+Down open the folder dialog, as they open a drop-down list: the
    // browse button inside the edit takes no focus of its own.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_prompt = QStringLiteral("Choose the path for saving converted videos:");
    Chooser m_chooser;
    QAction *m_browse = nullptr;
};
