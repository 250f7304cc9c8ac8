#pragma once

#include <QObject>
#include <QStringList>

class QMimeData;
class QWidget;

// Takes files and folders dragged from a file manager onto the widgets it watches.
// Only local files are taken; other addresses (web pages, files inside archives
// or on remote shares that the file manager has not mounted) are counted and left
// out. Dropped files are always copied, never moved: the source stays where it is.
class FileDropTarget : public QObject
{
    Q_OBJECT

public:
    // The message for a drop that held addresses other than local files (English,
    // translated when shown).
    static const QString OnlyLocalFilesText;

    explicit FileDropTarget(QObject *parent = nullptr);

    // Accepts drops on widget from now on.
    void watch(QWidget *widget);
    bool dragActive() const { return m_dragActive; }

    // The local files and folders of a drag, in their order; *ignored gets the
    // number of addresses that are not local files.
    static QStringList localPaths(const QMimeData *data, int *ignored = nullptr);

signals:
    // A drag that carries addresses entered (true) or left or was dropped (false).
    void dragActiveChanged(bool active);
    // Reported once the drop has finished, so the program that the files came
    // from is not kept waiting while a folder is walked.
    void dropped(const QStringList &paths, int ignored);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setDragActive(bool active);

    bool m_dragActive = false;
};
