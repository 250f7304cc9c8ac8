/*
 * Appends the text of each call to a list kept per method, in call order, and shows nothing, so a
 * test can check the calls afterwards.
 */
#pragma once

#include "shell/desktop.h"

#include <QStringList>

// Records every desktop call and answers questions with a preset reply.
class RecordingDesktop : public Desktop
{
public:
    void showMessage(const QString &text) override { messages << text; }
    bool askYesNo(const QString &text) override
    {
        questions << text;
        return answer;
    }
    bool askYesNoDefaultNo(const QString &text) override
    {
        questionsDefaultNo << text;
        return answer;
    }
    bool open(const QString &target) override
    {
        opened << target;
        return true;
    }

    QStringList messages;
    QStringList questions;
    QStringList questionsDefaultNo;
    QStringList opened;
    // Shared by both kinds of question; false, the initial value, answers No.
    bool answer = false;
};
