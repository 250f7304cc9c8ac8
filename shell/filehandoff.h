#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// Lets a second copy of the converter hand the files it was started with (an
// "Open with" of the file manager) to the copy that already runs, which adds
// them to its list. The running copy listens on a local socket beside its
// single-instance lock, in the user's own runtime folder, and the socket itself
// is open to the user only. A message is a list of paths and nothing else: the
// running copy takes from it only absolute paths of files and folders that
// exist, so whatever writes to the socket can at most offer files to add, and
// ask for the window to come forward.
class FileHandoff : public QObject
{
    Q_OBJECT

public:
    // A message larger than this is no list of paths; the connection is dropped.
    static constexpr qint64 MaxMessageBytes = 4 * 1024 * 1024;

    explicit FileHandoff(const QString &socketPath, QObject *parent = nullptr);
    ~FileHandoff() override;

    // In the running copy, which holds the single-instance lock, so a socket
    // file left by a copy that died is its own to replace. False when it cannot listen.
    bool listen();

    // In the second copy: delivers paths (maybe none) to the running copy, trying
    // for up to timeoutMs while that copy may still be starting, and asks it to
    // come forward with the activation token this copy was started with (Wayland's
    // XDG_ACTIVATION_TOKEN, X11's startup id; empty when none). False when none answered.
    static bool send(const QString &socketPath, const QStringList &paths, int timeoutMs = 3000,
                     const QString &activationToken = {});

    // The paths that a message may carry: absolute, existing files and folders.
    static QStringList acceptedPaths(const QStringList &offered);

signals:
    void pathsReceived(const QStringList &paths);
    // A later copy was started: its window manager's token, possibly empty.
    void activationRequested(const QString &activationToken);

private:
    void receive(QLocalSocket *socket);

    QString m_socketPath;
    QLocalServer *m_server;
};
