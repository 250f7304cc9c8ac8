#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

// Lets one copy of the converter run per user. The lock is a file that the
// system releases when the holder dies, so a crashed copy never blocks the next.
class SingleInstanceGuard
{
public:
    explicit SingleInstanceGuard(const QString &name);

    // True when this process now holds the guard.
    bool acquire();
    QString lockFilePath() const { return m_path; }
    // Where the copy that holds the guard takes files from later copies (FileHandoff).
    QString handoffSocketPath() const { return m_socketPath; }

private:
    QString m_path;
    QString m_socketPath;
    std::unique_ptr<QLockFile> m_lock;
};
