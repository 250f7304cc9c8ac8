#include "shell/filehandoff.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <memory>
#include <optional>

// A message is the paths in UTF-8, each ended by a NUL byte, which no path can
// hold; the sender closes the connection after the last one. The first item
// asks for activation: the marker and the token, never an absolute path, so a
// receiver that knows no activation drops it with the other unusable items.

namespace {
const QByteArray ActivationMarker = QByteArrayLiteral(":activate:");
// A token is a short word of the window manager; a longer item is no token.
constexpr qsizetype MaxTokenBytes = 4096;
} // namespace

FileHandoff::FileHandoff(const QString &socketPath, QObject *parent)
    : QObject(parent)
    , m_socketPath(socketPath)
    , m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection())
            receive(socket);
    });
}

FileHandoff::~FileHandoff() = default;

bool FileHandoff::listen()
{
    QLocalServer::removeServer(m_socketPath);
    return m_server->listen(m_socketPath);
}

bool FileHandoff::send(const QString &socketPath, const QStringList &paths, int timeoutMs,
                       const QString &activationToken)
{
    QByteArray message = ActivationMarker + activationToken.toUtf8().left(MaxTokenBytes) + '\0';
    for (const QString &path : paths)
        message += path.toUtf8() + '\0';

    const QDeadlineTimer deadline(timeoutMs);
    const auto remainingMs = [&deadline] { return int(std::max<qint64>(1, deadline.remainingTime())); };
    do {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(remainingMs())) {
            socket.write(message);
            while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(remainingMs()))
                ;
            const bool delivered = socket.bytesToWrite() == 0;
            socket.disconnectFromServer();
            return delivered;
        }
        // The running copy may be between taking its lock and listening.
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    return false;
}

QStringList FileHandoff::acceptedPaths(const QStringList &offered)
{
    QStringList accepted;
    for (const QString &path : offered) {
        const QFileInfo info(path);
        if (!path.isEmpty() && info.isAbsolute() && info.exists())
            accepted << path;
    }
    return accepted;
}

void FileHandoff::receive(QLocalSocket *socket)
{
    // Shared by the two handlers, so it goes with the socket's connections.
    auto message = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, socket, [socket, message] {
        message->append(socket->readAll());
        if (message->size() > MaxMessageBytes) {
            // Nothing of it is read: the end of the connection is not handled either.
            socket->disconnect();
            socket->abort();
            socket->deleteLater();
        }
    });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket, message] {
        message->append(socket->readAll());
        if (message->size() > MaxMessageBytes)
            message->clear();
        QStringList offered;
        std::optional<QString> token;
        // Only whole paths count: bytes after the last NUL are a message cut short.
        const QList<QByteArray> parts = message->split('\0');
        for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
            const QByteArray &part = parts.at(i);
            if (i == 0 && part.startsWith(ActivationMarker) && part.size() <= ActivationMarker.size() + MaxTokenBytes)
                token = QString::fromUtf8(part.mid(ActivationMarker.size()));
            else
                offered << QString::fromUtf8(part);
        }
        message->clear();
        socket->deleteLater();
        const QStringList paths = acceptedPaths(offered);
        if (!paths.isEmpty())
            emit pathsReceived(paths);
        if (token)
            emit activationRequested(*token);
    });
}
