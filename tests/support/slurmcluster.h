/*
 * Builds a private Slurm installation in a temporary folder, starts its daemons and runs Slurm
 * commands against it. Construction writes the key and configuration, starts munged, slurmctld and
 * slurmd in that order, then polls sinfo until the node is idle; a failed step leaves its reason
 * in m_error and isUp() false. Commands go through run(), whose environment selects the private
 * slurm.conf. Shutdown and error reports find the daemons through pid files and logs in the same
 * folder, so it must outlast them. The constructor does not consult missing(), so callers ask that
 * first.
 */
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

// A Slurm cluster of one node that lives in a folder of its own for as long as
// this object: munged with its own key and socket, slurmctld and slurmd with a
// private slurm.conf (ports free at the start, state and spool folders inside),
// every daemon stopped when it goes, whatever happened meanwhile. Commands reach
// it through environment(), which points SLURM_CONF at that configuration.
class SlurmCluster
{
public:
    // Empty when the cluster can run here; otherwise why not (a reason to skip).
    static QString missing()
    {
        // The daemons usually live in an sbin folder that PATH may lack. find() looks in the same
        // two places, so a program accepted here is also found there.
        for (const char *program : {"munged", "slurmctld", "slurmd", "sbatch", "scancel", "squeue", "sinfo", "scontrol"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()
                && QStandardPaths::findExecutable(QString::fromLatin1(program), {"/usr/sbin", "/sbin"}).isEmpty())
                return QStringLiteral("%1 is not installed (packages slurm-wlm and munge)").arg(program);
        }
        if (::geteuid() != 0)
            return QStringLiteral("slurmd starts jobs as their users, which needs root");
        return {};
    }

    SlurmCluster()
    {
        if (!m_dir.isValid()) {
            m_error = QStringLiteral("no temporary folder");
            return;
        }
        // Set before any daemon starts, because startOne() and run() both hand this environment to
        // their processes.
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert("SLURM_CONF", path("slurm.conf"));
        if (!writeFiles() || !startDaemons())
            return;
        // Reached only once the node is idle. An earlier return still leaves a constructed object,
        // so the destructor also ends the daemons of a half-started cluster.
        m_up = true;
    }

    // The body runs before the members are destroyed, so the pid files in m_dir can still be read.
    ~SlurmCluster() { stop(); }

    SlurmCluster(const SlurmCluster &) = delete;
    SlurmCluster &operator=(const SlurmCluster &) = delete;

    bool isUp() const { return m_up; }
    // Why the cluster did not come up, with the daemons' last log lines.
    QString error() const { return m_error; }
    QProcessEnvironment environment() const { return m_environment; }

    // Runs a Slurm command to its end; its standard output, or nothing when it failed.
    std::optional<QByteArray> run(const QString &program, const QStringList &arguments, QByteArray *errors = nullptr,
                                  const QByteArray &input = {}) const
    {
        QProcess process;
        process.setProcessEnvironment(m_environment);
        process.start(find(program), arguments);
        if (!input.isEmpty())
            process.write(input);
        // Gives the command an end of input, even when there is none to send; one that reads
        // standard input, such as sbatch with a piped script, would otherwise wait for more.
        process.closeWriteChannel();
        const bool ended = process.waitForFinished(30000);
        // Read before the outcome is judged, so the caller also gets the error text of a command
        // that failed or timed out.
        if (errors)
            *errors = process.readAllStandardError();
        if (!ended) {
            process.kill();
            process.waitForFinished();
            return std::nullopt;
        }
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return std::nullopt;
        // May be empty: a successful command that printed nothing differs from nullopt.
        return process.readAllStandardOutput();
    }

    // The jobs Slurm still knows as pending or running.
    int jobsLeft() const
    {
        const std::optional<QByteArray> listed = run("squeue", {"-h", "-o", "%i"});
        // A failed query must not look like an empty queue, so it gives -1 and not 0.
        if (!listed)
            return -1;
        const QList<QByteArray> lines = listed->trimmed().split('\n');
        // Splitting empty output still yields one empty line, which must not count: "12\n13\n"
        // gives 2, no output gives 0.
        return int(std::count_if(lines.cbegin(), lines.cend(), [](const QByteArray &line) { return !line.isEmpty(); }));
    }

    void stop()
    {
        // Lets a test stop the cluster early; the destructor's second call then does nothing.
        if (m_stopped)
            return;
        m_stopped = true;
        // Asked first, then made to: a controller that never came up cannot be asked.
        (void)run("scontrol", {"shutdown"});
        // munged goes last, since the other two authenticate through it.
        for (const char *pidFile : {"slurmd.pid", "slurmctld.pid", "munge/munged.pid"})
            end(path(pidFile));
    }

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    static QString find(const QString &program)
    {
        const QString found = QStandardPaths::findExecutable(program);
        return found.isEmpty() ? QStandardPaths::findExecutable(program, {"/usr/sbin", "/sbin"}) : found;
    }

    // Binding to port 0 makes the kernel choose a free port, which getsockname() reads back. The
    // socket is closed on return, so nothing reserves the port. Gives 0 when a call fails.
    static quint16 freePort()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        quint16 port = 0;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
            && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        if (fd >= 0)
            ::close(fd);
        return port;
    }

    static bool writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    bool writeFiles()
    {
        // munged refuses a key or a socket folder that others may read or write.
        QDir().mkpath(path("munge"));
        // Narrowed before the key is written into the folder.
        QFile::setPermissions(path("munge"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Sized first because read() fills it in place; a short read is refused, so the key never
        // keeps part of its zero filling.
        QByteArray key(1024, '\0');
        QFile random("/dev/urandom");
        if (!random.open(QIODevice::ReadOnly) || random.read(key.data(), key.size()) != key.size()
            || !writeFile(path("munge/munge.key"), key)
            || !QFile::setPermissions(path("munge/munge.key"), QFileDevice::ReadOwner)) {
            m_error = QStringLiteral("cannot write the munge key");
            return false;
        }
        QDir().mkpath(path("state"));
        QDir().mkpath(path("spool"));
        // Two ports free now, one for each daemon; another test may take one meanwhile,
        // which the start then reports.
        quint16 controller = freePort();
        quint16 node = freePort();
        // The first port is already released, so the kernel may offer it again, and the two
        // daemons cannot share one.
        while (node == controller)
            node = freePort();
        const QByteArray host = QSysInfo::machineHostName().toUtf8();
        const QByteArray d = QFile::encodeName(m_dir.path());
        // Names here must match their uses elsewhere: the pid files in stop(), the logs in
        // logTails(), the munge socket and the node name in startDaemons(). With CPUs=4 and
        // CR_CPU, four one-CPU jobs fit on the node together.
        const QByteArray conf = "ClusterName=orvantatest\n"
                                "SlurmctldHost="
                                + host + "(127.0.0.1)\n" + "SlurmctldPort=" + QByteArray::number(controller) + "\n"
                                + "SlurmdPort=" + QByteArray::number(node) + "\n"
                                // Root on a fresh machine: no user of its own, no cgroups, no accounting.
                                + "SlurmUser=root\nSlurmdUser=root\n"
                                  "AuthType=auth/munge\nCredType=cred/munge\nAuthInfo=socket="
                                + d + "/munge/munge.socket\n" + "StateSaveLocation=" + d + "/state\n"
                                + "SlurmdSpoolDir=" + d + "/spool\n" + "SlurmctldPidFile=" + d + "/slurmctld.pid\n"
                                + "SlurmdPidFile=" + d + "/slurmd.pid\n" + "SlurmctldLogFile=" + d + "/slurmctld.log\n"
                                + "SlurmdLogFile=" + d + "/slurmd.log\n" + "PlugStackConfig=" + d + "/plugstack.conf\n"
                                + "ProctrackType=proctrack/linuxproc\nTaskPlugin=task/none\n"
                                  "JobAcctGatherType=jobacct_gather/none\nAccountingStorageType=accounting_storage/none\n"
                                  "JobCompType=jobcomp/none\nSchedulerType=sched/builtin\nSelectType=select/cons_tres\n"
                                  "SelectTypeParameters=CR_CPU\nReturnToService=2\nMpiDefault=none\n"
                                  "SwitchType=switch/none\nMailProg=/bin/true\nKillWait=5\n"
                                  "NodeName=orvantanode NodeHostname="
                                + host + " NodeAddr=127.0.0.1 CPUs=4 State=UNKNOWN\n"
                                + "PartitionName=orvantapart Nodes=orvantanode Default=YES MaxTime=INFINITE State=UP\n";
        // The empty plugstack.conf gives PlugStackConfig a file that loads no plugins.
        if (!writeFile(path("slurm.conf"), conf) || !writeFile(path("plugstack.conf"), {})) {
            m_error = QStringLiteral("cannot write slurm.conf");
            return false;
        }
        return true;
    }

    // The process here is only the starter, so its exit code 0 means success and the daemon
    // outlives this object; later it is reached through its pid file.
    bool startOne(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.setProcessEnvironment(m_environment);
        process.start(find(program), arguments);
        // Each daemon forks away from its starter once it runs.
        if (process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            return true;
        m_error = QStringLiteral("%1 did not start: %2\n%3")
                      .arg(program, QString::fromLocal8Bit(process.readAllStandardError()), logTails());
        return false;
    }

    bool startDaemons()
    {
        const QString munge = path("munge");
        // Each start needs the one before it, and the chain stops at the first failure, whose text
        // startOne() has already put in m_error.
        if (!startOne("munged", {"--force", "--socket=" + munge + "/munge.socket", "--key-file=" + munge + "/munge.key",
                                 "--log-file=" + munge + "/munged.log", "--pid-file=" + munge + "/munged.pid",
                                 "--seed-file=" + munge + "/munged.seed"})
            || !startOne("slurmctld", {"-i"}) || !startOne("slurmd", {"-N", "orvantanode"}))
            return false;
        // A started slurmd has yet to register with the controller, so jobs must wait for the
        // node.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60000) {
            const std::optional<QByteArray> state = run("sinfo", {"-h", "-o", "%T"});
            // "idle\n" passes after trimming; "idle*", a node not responding, keeps waiting, as
            // does a failed sinfo.
            if (state && state->trimmed() == "idle")
                return true;
            QThread::msleep(200);
        }
        m_error = QStringLiteral("the node did not come up\n") + logTails();
        return false;
    }

    QString logTails() const
    {
        QString tails;
        for (const char *log : {"munge/munged.log", "slurmctld.log", "slurmd.log"}) {
            QFile file(path(log));
            // A daemon that never ran has no log and is passed over; the others give at most their
            // last 1500 bytes.
            if (file.open(QIODevice::ReadOnly))
                tails += QStringLiteral("--- %1\n%2\n").arg(log, QString::fromLocal8Bit(file.readAll().right(1500)));
        }
        return tails;
    }

    // Ends the daemon of pidFile: asked, then made to.
    static void end(const QString &pidFile)
    {
        QFile file(pidFile);
        // No pid file means there is no daemon to end.
        if (!file.open(QIODevice::ReadOnly))
            return;
        const pid_t pid = pid_t(file.readAll().trimmed().toInt());
        // Unreadable text converts to 0, and kill() with 0 or a negative number signals whole
        // process groups, while 1 is init.
        if (pid <= 1)
            return;
        QElapsedTimer waited;
        waited.start();
        bool asked = false;
        // Signal 0 delivers nothing and only tests whether the process exists, so the loop ends as
        // soon as the daemon is gone.
        while (::kill(pid, 0) == 0) {
            if (!asked) {
                ::kill(pid, SIGTERM);
                asked = true;
            }
            // SIGTERM is sent once, in the first round; after ten seconds SIGKILL follows without
            // a further wait.
            if (waited.elapsed() > 10000) {
                ::kill(pid, SIGKILL);
                break;
            }
            QThread::msleep(50);
        }
    }

    // Removes the folder with everything in it when destroyed.
    QTemporaryDir m_dir;
    QProcessEnvironment m_environment;
    QString m_error;
    bool m_up = false;
    bool m_stopped = false;
};
