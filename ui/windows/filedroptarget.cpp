/*
 * Turns the drag and drop events of watched widgets into two signals. watch() routes a widget's
 * events through eventFilter(), which accepts drags that carry URLs, tracks them with
 * setDragActive() and sorts a drop's URLs with localPaths(). The watched widgets share one active
 * state.
 */
#include "ui/windows/filedroptarget.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

const QString FileDropTarget::OnlyLocalFilesText = QStringLiteral(
    "Only files and folders of this computer can be added. Web addresses and other links were left out.");

FileDropTarget::FileDropTarget(QObject *parent)
    : QObject(parent)
{
}

void FileDropTarget::watch(QWidget *widget)
{
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

QStringList FileDropTarget::localPaths(const QMimeData *data, int *ignored)
{
    QStringList paths;
    int others = 0;
    if (data) {
        for (const QUrl &url : data->urls()) {
            // A local URL with an empty path counts as ignored too, so paths and ignored together
            // add up to the number of URLs.
            if (url.isLocalFile() && !url.toLocalFile().isEmpty())
                paths << url.toLocalFile();
            else
                ++others;
        }
    }
    if (ignored)
        *ignored = others;
    return paths;
}

bool FileDropTarget::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Qt's drag enter and drag move events both derive from QDropEvent, so one cast serves
        // both.
        auto *drag = static_cast<QDropEvent *>(event);
        if (!drag->mimeData()->hasUrls())
            return false;
        // A move would have the file manager delete what it hands over.
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        setDragActive(true);
        return true;
    }
    case QEvent::DragLeave:
        setDragActive(false);
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (!drop->mimeData()->hasUrls())
            return false;
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        setDragActive(false);
        int ignored = 0;
        const QStringList paths = localPaths(drop->mimeData(), &ignored);
        // The paths are captured by value because the mime data need not outlive the event. With
        // this as context, the call is dropped if the object is destroyed first.
        QTimer::singleShot(0, this, [this, paths, ignored] { emit dropped(paths, ignored); });
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

void FileDropTarget::setDragActive(bool active)
{
    // Move events repeat during a drag; the signal goes out only on a change.
    if (m_dragActive == active)
        return;
    m_dragActive = active;
    emit dragActiveChanged(active);
}
