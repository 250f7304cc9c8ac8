#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QThread>

// A virtual X display of its own with a real window manager (openbox) on it, for
// what only a window manager does: decorate, minimise, group windows. Made before
// the application object, which then connects to it. Where the tools are missing
// the display is not made and skipReason() says why.
class WindowManagerDisplay
{
public:
    WindowManagerDisplay()
    {
        for (const char *tool : {"Xvfb", "openbox", "xprop", "xdotool"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
                m_skipReason = QStringLiteral("needs %1 (scripts/setup.sh installs it)").arg(QLatin1String(tool));
                return;
            }
        }
        // Xvfb picks a free display itself and writes its number to our pipe.
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                QStringLiteral("-screen"), QStringLiteral("0"),
                                                QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                                                QStringLiteral("tcp")});
        QByteArray number;
        const QDeadlineTimer serverDeadline(15000);
        while (!number.contains('\n') && !serverDeadline.hasExpired()
               && m_server.state() != QProcess::NotRunning) {
            m_server.waitForReadyRead(200);
            number += m_server.readAllStandardOutput();
        }
        if (!number.contains('\n')) {
            m_skipReason = QStringLiteral("Xvfb did not start");
            return;
        }
        m_display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        m_windowManager.setProcessEnvironment(environment);
        m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!windowManagerManages()) {
            m_skipReason = QStringLiteral("openbox did not start on the virtual display");
            return;
        }
        qputenv("DISPLAY", m_display.toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }

    ~WindowManagerDisplay()
    {
        for (QProcess *process : {&m_windowManager, &m_server}) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(2000);
        }
    }

    bool running() const { return m_skipReason.isEmpty(); }
    QString skipReason() const { return m_skipReason; }
    // The display's name (":5"), for programs started on it.
    QString display() const { return m_display; }
    // The title of the active window, as the window manager names it; empty when none.
    QByteArray activeWindowName() const
    {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")});
        tool.waitForFinished(10000);
        return tool.readAllStandardOutput().trimmed();
    }

    // What xprop says of a property of a window of this display.
    QByteArray windowProperty(quintptr window, const char *property) const
    {
        return xprop({QStringLiteral("-id"), QString::number(window), QLatin1String(property)});
    }
    QByteArray rootProperty(const char *property) const
    {
        return xprop({QStringLiteral("-root"), QLatin1String(property)});
    }
    // "Normal", "Iconic" or empty, as the window manager has set it.
    QByteArray windowState(quintptr window) const
    {
        const QByteArray text = windowProperty(window, "WM_STATE");
        const int at = text.indexOf("window state: ");
        return at < 0 ? QByteArray() : text.mid(at + 14).split('\n').first().trimmed();
    }
    // Runs xdotool against this display; true when it succeeded.
    bool xdotool(const QStringList &arguments) const
    {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(QStringLiteral("xdotool"), arguments);
        return tool.waitForFinished(10000) && tool.exitCode() == 0;
    }

private:
    // openbox announces itself on the root window before it handles requests to
    // map a window, and a request made in between is lost: the window then never
    // shows. So it is managing once a window of a probe program has been mapped
    // by it; a probe whose window was lost is replaced by another.
    bool windowManagerManages() const
    {
        const QDeadlineTimer deadline(15000);
        while (!rootProperty("_NET_SUPPORTING_WM_CHECK").contains("window id")) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(50);
        }
        while (!deadline.hasExpired()) {
            QProcess probe;
            probe.setProcessEnvironment(environment());
            probe.start(QStringLiteral("xmessage"), {QStringLiteral("probe")});
            const QDeadlineTimer probeDeadline(2000);
            bool managed = false;
            while (!managed && !probeDeadline.hasExpired() && probe.state() != QProcess::NotRunning) {
                QThread::msleep(50);
                managed = rootProperty("_NET_CLIENT_LIST").contains("0x");
            }
            probe.kill();
            probe.waitForFinished(2000);
            if (managed) {
                // The windows under test start with none of the probe's left.
                while (rootProperty("_NET_CLIENT_LIST").contains("0x") && !deadline.hasExpired())
                    QThread::msleep(50);
                return true;
            }
        }
        return false;
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        return environment;
    }

    QByteArray xprop(const QStringList &arguments) const
    {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(QStringLiteral("xprop"), arguments);
        tool.waitForFinished(10000);
        return tool.readAllStandardOutput();
    }

    QProcess m_server;
    QProcess m_windowManager;
    QString m_display;
    QString m_skipReason;
};
