#include "ui/widgetdesktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

QString WidgetDesktop::displayText(const QString &text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

void WidgetDesktop::showMessage(const QString &text)
{
    QMessageBox::information(m_owner, QApplication::applicationName(), displayText(text));
}

bool WidgetDesktop::askYesNo(const QString &text)
{
    return QMessageBox::question(m_owner, QApplication::applicationName(), displayText(text),
                                 QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

bool WidgetDesktop::open(const QString &target)
{
    // Web and mail addresses keep their scheme; everything else is a local path,
    // so a file name that looks like an address is still opened as a file.
    const QUrl address(target);
    const bool isAddress = !target.startsWith(QLatin1Char('/')) && !address.scheme().isEmpty()
        && address.scheme().size() > 1;
    return QDesktopServices::openUrl(isAddress ? address : QUrl::fromLocalFile(target));
}
