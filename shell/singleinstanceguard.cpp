#include "shell/singleinstanceguard.h"

#include <QDir>
#include <QStandardPaths>

SingleInstanceGuard::SingleInstanceGuard(const QString &name)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    m_path = QDir(folder).filePath(name + QStringLiteral(".lock"));
    m_socketPath = QDir(folder).filePath(name + QStringLiteral(".socket"));
}

bool SingleInstanceGuard::acquire()
{
    m_lock = std::make_unique<QLockFile>(m_path);
    // A lock left by a copy that died is taken over: QLockFile checks whether
    // its owner process still lives.
    m_lock->setStaleLockTime(0);
    return m_lock->tryLock(0);
}
