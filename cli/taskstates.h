#pragma once

#include "cli/taskplan.h"

#include <QString>
#include <optional>

// What became of each task of a plan, kept where tasks on many hosts can record
// it at once without losing each other's word: not in the plan, which no task
// rewrites, but in the task's output and a folder beside the plan.
//
//   done      its output stands under its reserved name (an output takes that name
//             only once it is whole)
//   running   a process holds the task's lock, plan.tasks/N.lock (flock, which a
//             file system shared by hosts carries between them)
//   failed    plan.tasks/N.state says so, with the reason
//   released  its placeholder was given up (--release); it will not run
//   pending   none of these
class TaskStates
{
public:
    enum class State {
        Pending,
        Running,
        Done,
        Failed,
        Released
    };

    struct Look
    {
        State state = State::Pending;
        QString reason; // why it failed
    };

    // Holds a task's lock while it lives.
    class Lock
    {
    public:
        Lock() = default;
        explicit Lock(int fd)
            : m_fd(fd) { }
        Lock(Lock &&other) noexcept;
        Lock &operator=(Lock &&other) noexcept;
        Lock(const Lock &) = delete;
        Lock &operator=(const Lock &) = delete;
        ~Lock();
        bool isHeld() const { return m_fd >= 0; }

    private:
        int m_fd = -1;
    };

    explicit TaskStates(const QString &planPath);

    QString folder() const { return m_folder; }
    // Makes the folder; false, with *error, when it cannot be made.
    bool make(QString *error) const;

    // How the task stands now. A lock held by this process counts as running too.
    Look look(const PlannedTask &task) const;
    // The task's lock, or one that is not held: when another process holds it
    // (*error empty), or when the lock file cannot be made (*error says why).
    Lock tryLock(int number, QString *error) const;
    // Records how an attempt ended; Pending forgets what was recorded.
    void record(int number, State state, const QString &reason = {}) const;

    static bool outputComplete(const QString &outputPath);
    static QString word(State state);

private:
    QString stateFile(int number) const;
    QString lockFile(int number) const;

    QString m_folder;
};
