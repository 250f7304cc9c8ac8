#pragma once

#include <QProcess>

#if defined(Q_OS_LINUX)
#include <sched.h>
#include <sys/resource.h>
#endif

// Starts the process's child at the priority the program gives its encoders, so a
// direct run competes for the processor as the program's own runs do.
inline void RunAtIdlePriority(QProcess &process)
{
#if defined(Q_OS_LINUX)
    process.setChildProcessModifier([] {
        sched_param param{};
        sched_setscheduler(0, SCHED_IDLE, &param);
        setpriority(PRIO_PROCESS, 0, 19);
    });
#else
    Q_UNUSED(process);
#endif
}
