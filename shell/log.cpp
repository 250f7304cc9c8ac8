#include "shell/log.h"

#include "shell/programfolder.h"

#include <QFile>
#include <QTime>

bool LogEnabled = false;

void WriteLog(const QString &message)
{
    if (!LogEnabled)
        return;
    QFile file(ProgramFolder() + QStringLiteral("OrvantaConverter.log"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const QTime now = QTime::currentTime();
    const QString stamp = QStringLiteral("%1:%2:%3.%4")
                              .arg(now.hour())
                              .arg(now.minute(), 2, 10, QLatin1Char('0'))
                              .arg(now.second(), 2, 10, QLatin1Char('0'))
                              .arg(now.msec(), 3, 10, QLatin1Char('0'));
    file.write((stamp + QStringLiteral(": ") + message + QStringLiteral("\r\n")).toLocal8Bit());
}
