/*
 * Works out how a plan's task stands from three sources: the output file, a lock on a file and a
 * short recorded text. look asks them in that order and stops at the first that answers, while
 * tryLock and record produce what it reads. The folder has to exist, through make, before a lock
 * can be taken or a state written.
 */
#include "cli/taskstates.h"

#include "shell/regularfile.h"
#include "shell/systemfilename.h"

#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

TaskStates::Lock::Lock(Lock &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
{
}

TaskStates::Lock &TaskStates::Lock::operator=(Lock &&other) noexcept
{
    // Without this test, assigning a lock to itself would close its descriptor and still count as
    // held.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

// Closing the descriptor gives up the flock; the lock file stays.
TaskStates::Lock::~Lock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

TaskStates::TaskStates(const QString &planPath)
    : m_folder(TaskPlan::stateFolderOf(planPath))
{
}

bool TaskStates::make(QString *error) const
{
    if (QDir().mkpath(m_folder) && QFileInfo(m_folder).isDir())
        return true;
    *error = QStringLiteral("cannot create the folder %1").arg(SystemFileName::forDisplay(m_folder));
    return false;
}

QString TaskStates::stateFile(int number) const
{
    return QDir(m_folder).filePath(QString::number(number) + QStringLiteral(".state"));
}

QString TaskStates::lockFile(int number) const
{
    return QDir(m_folder).filePath(QString::number(number) + QStringLiteral(".lock"));
}

bool TaskStates::outputComplete(const QString &outputPath)
{
    // Not a link: what a link points at is nothing this plan made.
    struct stat info
    {
    };
    return ::lstat(SystemFileName::toBytes(outputPath).constData(), &info) == 0 && S_ISREG(info.st_mode)
           && info.st_size > 0;
}

TaskStates::Lock TaskStates::tryLock(int number, QString *error) const
{
    // O_CLOEXEC keeps programs started during the task from inheriting the descriptor, which would
    // hold the lock after this process closed it.
    const int fd = ::open(SystemFileName::toBytes(lockFile(number)).constData(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = SystemFileName::errorText(errno);
        return {};
    }
    // A look of --status or --release holds the lock for a moment only; a task
    // holds it for its whole conversion.
    for (int attempt = 0; ::flock(fd, LOCK_EX | LOCK_NB) != 0; ++attempt) {
        // The eleventh refusal gives up, after ten pauses of 20 ms, about 0.2 s in all. errno is
        // used before close, which may change it.
        if (errno != EWOULDBLOCK || attempt == 10) {
            *error = errno == EWOULDBLOCK ? QString() : SystemFileName::errorText(errno);
            ::close(fd);
            return {};
        }
        ::usleep(20 * 1000);
    }
    error->clear();
    return Lock(fd);
}

TaskStates::Look TaskStates::look(const PlannedTask &task) const
{
    if (outputComplete(task.outputPath))
        return {State::Done, {}};
    // Opened without O_CREAT, so looking leaves no lock file behind.
    const int fd = ::open(SystemFileName::toBytes(lockFile(task.number)).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        // A shared lock lets several looks pass at once, yet it is refused while a task holds the
        // exclusive one.
        const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        if (held)
            return {State::Running, {}};
    }
    // Read only after the lock test, so a failed task that is tried again shows as running, not as
    // its old failure.
    QString error;
    const std::optional<QByteArray> recorded = RegularFile::read(stateFile(task.number), &error);
    if (!recorded)
        return {State::Pending, {}};
    // From "failed\nNo space\n" come the word failed and the reason No space. A word not tested
    // below reads as pending.
    const qsizetype lineEnd = recorded->indexOf('\n');
    const QByteArray word = recorded->left(lineEnd);
    if (word == "failed")
        return {State::Failed, lineEnd < 0 ? QString() : QString::fromUtf8(recorded->mid(lineEnd + 1)).trimmed()};
    if (word == "released")
        return {State::Released, {}};
    return {State::Pending, {}};
}

void TaskStates::record(int number, State state, const QString &reason) const
{
    QString error;
    if (state == State::Pending || state == State::Done) {
        // Done is told by the output itself.
        SystemFileName::remove(stateFile(number));
        return;
    }
    QByteArray text = word(state).toUtf8() + '\n';
    if (!reason.isEmpty())
        text += reason.toUtf8() + '\n';
    (void)RegularFile::replace(stateFile(number), text, &error);
}

// look compares the recorded words literally, so "failed" and "released" must change in both
// places.
QString TaskStates::word(State state)
{
    switch (state) {
    case State::Pending:
        return QStringLiteral("pending");
    case State::Running:
        return QStringLiteral("running");
    case State::Done:
        return QStringLiteral("done");
    case State::Failed:
        return QStringLiteral("failed");
    case State::Released:
        return QStringLiteral("released");
    }
    return {};
}
