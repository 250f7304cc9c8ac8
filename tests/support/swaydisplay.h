#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <unistd.h>

// A headless Wayland compositor of its own, the tiling sway, for what only a
// tiling window manager does: tile the main window, float its dialogs. Started as
// the unprivileged user "nobody" (sway refuses to run as root), in a runtime
// folder of its own, so its display and IPC sockets are this test's alone. Made
// before the application object, which then connects to it natively. Where
// something is missing the compositor is not started and skipReason() says why.
class SwayDisplay
{
public:
    static constexpr uid_t Nobody = 65534;

    SwayDisplay()
        : m_runtime(QDir::tempPath() + QStringLiteral("/sway-test-XXXXXX"))
    {
        for (const char *tool : {"sway", "swaymsg", "setpriv"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
                m_skipReason = QStringLiteral("needs %1 (scripts/setup.sh installs sway)").arg(QLatin1String(tool));
                return;
            }
        }
        if (geteuid() != 0 && geteuid() != Nobody) {
            m_skipReason = QStringLiteral("starting sway as another user needs root");
            return;
        }
        if (!m_runtime.isValid() || chown(QFile::encodeName(m_runtime.path()).constData(), Nobody, Nobody) != 0) {
            m_skipReason = QStringLiteral("no runtime folder for sway");
            return;
        }
        QFile config(m_runtime.filePath(QStringLiteral("config")));
        if (!config.open(QIODevice::WriteOnly)) {
            m_skipReason = QStringLiteral("cannot write sway's configuration");
            return;
        }
        // One output, titles drawn by sway, focus only where the user clicks.
        config.write("output HEADLESS-1 resolution 1280x800 position 0 0\n"
                     "focus_follows_mouse no\n"
                     "default_border normal\n");
        config.close();
        config.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadOther | QFileDevice::ReadGroup);
        m_socket = m_runtime.filePath(QStringLiteral("ipc.sock"));

        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), QProcessEnvironment::systemEnvironment().value(QStringLiteral("PATH")));
        environment.insert(QStringLiteral("HOME"), m_runtime.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
        environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
        environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
        environment.insert(QStringLiteral("SWAYSOCK"), m_socket);
        m_compositor.setProcessEnvironment(environment);
        m_compositor.setProcessChannelMode(QProcess::MergedChannels);
        m_compositor.start(QStringLiteral("setpriv"),
                           {QStringLiteral("--reuid=%1").arg(Nobody), QStringLiteral("--regid=%1").arg(Nobody),
                            QStringLiteral("--clear-groups"), QStringLiteral("sway"), QStringLiteral("-c"),
                            config.fileName()});
        // sway names its display after the first free number in its runtime folder.
        const QDeadlineTimer deadline(20000);
        while (m_display.isEmpty() && !deadline.hasExpired() && m_compositor.state() != QProcess::NotRunning) {
            QThread::msleep(50);
            const QStringList sockets = QDir(m_runtime.path()).entryList({QStringLiteral("wayland-*")}, QDir::System);
            for (const QString &name : sockets) {
                if (!name.endsWith(QLatin1String(".lock")) && QFile::exists(m_socket)
                    && swaymsg({QStringLiteral("-t"), QStringLiteral("get_version")}).contains("human_readable"))
                    m_display = m_runtime.filePath(name);
            }
        }
        if (m_display.isEmpty()) {
            m_skipReason = QStringLiteral("sway did not start: ") + QString::fromLocal8Bit(m_compositor.readAll());
            return;
        }
        qputenv("WAYLAND_DISPLAY", m_display.toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "wayland");
        qunsetenv("DISPLAY");
    }

    ~SwayDisplay()
    {
        if (m_compositor.state() == QProcess::NotRunning)
            return;
        m_compositor.terminate();
        if (!m_compositor.waitForFinished(5000))
            m_compositor.kill();
        m_compositor.waitForFinished(2000);
    }

    bool running() const { return m_skipReason.isEmpty(); }
    QString skipReason() const { return m_skipReason; }

    // What sway answers to a command or a query, as swaymsg prints it.
    QByteArray swaymsg(const QStringList &arguments) const
    {
        QProcess tool;
        tool.start(QStringLiteral("swaymsg"), QStringList{QStringLiteral("-s"), m_socket} + arguments);
        tool.waitForFinished(10000);
        return tool.readAllStandardOutput();
    }
    // A click of the first button at a point of the output, as the user's mouse makes it.
    void click(const QPoint &at) const
    {
        swaymsg({QStringLiteral("seat"), QStringLiteral("-"), QStringLiteral("cursor"), QStringLiteral("set"),
                 QString::number(at.x()), QString::number(at.y())});
        swaymsg({QStringLiteral("seat"), QStringLiteral("-"), QStringLiteral("cursor"), QStringLiteral("press"),
                 QStringLiteral("button1")});
        swaymsg({QStringLiteral("seat"), QStringLiteral("-"), QStringLiteral("cursor"), QStringLiteral("release"),
                 QStringLiteral("button1")});
    }

    // A window as sway's tree holds it: found by its title.
    struct Node
    {
        bool found = false;
        bool floating = false; // among the workspace's floating windows, which sway draws above the tiled ones
        bool focused = false;
        QRect rect;
    };
    Node window(const QString &title) const
    {
        Node result;
        const QJsonObject tree =
            QJsonDocument::fromJson(swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")})).object();
        const std::function<void(const QJsonObject &, bool)> walk = [&](const QJsonObject &node, bool floating) {
            if (node.value(QStringLiteral("name")).toString() == title && node.contains(QStringLiteral("pid"))) {
                result.found = true;
                result.floating = floating;
                result.focused = node.value(QStringLiteral("focused")).toBool();
                const QJsonObject rect = node.value(QStringLiteral("rect")).toObject();
                result.rect = QRect(rect.value(QStringLiteral("x")).toInt(), rect.value(QStringLiteral("y")).toInt(),
                                    rect.value(QStringLiteral("width")).toInt(),
                                    rect.value(QStringLiteral("height")).toInt());
            }
            for (const QJsonValue child : node.value(QStringLiteral("nodes")).toArray())
                walk(child.toObject(), floating);
            for (const QJsonValue child : node.value(QStringLiteral("floating_nodes")).toArray())
                walk(child.toObject(), true);
        };
        walk(tree, false);
        return result;
    }

private:
    QTemporaryDir m_runtime;
    QProcess m_compositor;
    QString m_socket;
    QString m_display;
    QString m_skipReason;
};
