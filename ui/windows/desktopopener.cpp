#include "ui/windows/desktopopener.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

DesktopOpener::DesktopOpener(QObject *parent)
    : QObject(parent)
    , m_program(SystemOpener())
{
}

DesktopOpener::~DesktopOpener()
{
    for (QProcess *opener : findChildren<QProcess *>(Qt::FindDirectChildrenOnly)) {
        opener->disconnect(this);
        if (opener->state() != QProcess::NotRunning) {
            opener->kill();
            opener->waitForFinished(1000);
        }
    }
}

QString DesktopOpener::SystemOpener()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
#else
    return QString();
#endif
}

bool DesktopOpener::open(const QString &target)
{
    if (m_program.isEmpty())
        return false;
    auto *opener = new QProcess(this);
    // Nothing is read from it: a program it starts may write for hours, or ask on
    // standard input (mimeopen does), and must not block on a pipe nobody empties.
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer started;
    started.start();
    connect(opener, &QProcess::finished, this, [this, opener, target, started](int exitCode, QProcess::ExitStatus status) {
        opener->deleteLater();
        // xdg-open ends with 0 once a program took it; 2 for a missing file, 3 when
        // no program was found, 4 when the desktop's own opener failed.
        if ((status != QProcess::NormalExit || exitCode != 0) && !started.hasExpired(m_settleMs))
            emit openFailed(target);
    });
    opener->start(m_program, {target});
    if (opener->waitForStarted(5000))
        return true;
    delete opener;
    return false;
}
