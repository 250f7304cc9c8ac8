/*
 * Answers the desktop's messages and questions on a terminal without ever waiting for input.
 */
#include "cli/consoledesktop.h"

#include "cli/consoleoutput.h"

QString ConsoleDesktop::messageLines(const QString &text)
{
    QString lines = text;
    // Pairs go first: otherwise "\r\n" would become two line ends.
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return QStringLiteral("orvanta-convert: ") + lines + QLatin1Char('\n');
}

void ConsoleDesktop::showMessage(const QString &text)
{
    WriteToStderr(messageLines(text));
}

bool ConsoleDesktop::askYesNo(const QString &text)
{
    // The answer is printed after the question, so the reader sees what was decided.
    WriteToStderr(messageLines(text + QStringLiteral(" No.")));
    return false;
}

bool ConsoleDesktop::open(const QString &)
{
    return false;
}
