#pragma once

#include "shell/desktop.h"

#include <QStringList>

// Records every desktop call and answers questions with a preset reply.
class RecordingDesktop : public Desktop
{
public:
    void showMessage(const QString &text) override { messages << text; }
    void showNotice(const QString &text) override
    {
        messages << text;
        notices << text;
    }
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
    void showNoticeWithAction(const QString &text, const QString &actionText, const std::function<void()> &action) override
    {
        messages << text;
        notices << text;
        noticeActionText = actionText;
        noticeAction = action;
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
    // The notices among the messages: they wait for nothing.
    QStringList notices;
    // The button of the last notice that offered one.
    QString noticeActionText;
    std::function<void()> noticeAction;
    bool answer = false;
};
