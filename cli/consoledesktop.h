#pragma once

#include "shell/desktop.h"

// The desktop of a terminal: messages and questions go to the standard error
// stream, every question is answered "no" (nobody is there to answer), and
// nothing is ever opened.
class ConsoleDesktop : public Desktop
{
public:
    void showMessage(const QString &text) override;
    bool askYesNo(const QString &text) override;
    bool open(const QString &fileFolderOrAddress) override;

    // A message as one or more lines: the carriage returns that break a message
    // box's text become line ends.
    static QString messageLines(const QString &text);
};
