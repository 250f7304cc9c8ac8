#pragma once

#include <QString>
#include <optional>
#include <vector>

// One conversion of a plan: a source, its profile and the output name reserved
// for it, for the plan's whole life.
struct PlannedTask
{
    int number = 0; // from 1
    QString state;  // as --plan or the last --status saw it; never read back
    int profileID = 0;
    QString sourcePath;
    QString outputPath;
};

// A batch laid out once so that any host can run any part of it: a text file of
// tab-separated lines, one per task, that a person can read and edit.
//
//   # orvanta-convert plan: ...
//   plan       3f09c2a1
//   encoder    /usr/bin/ffmpeg
//   output     /shared/out
//   1  pending  880  /shared/clips/a.avi  /shared/out/a.mp4
//
// A field holds the bytes of a name; a backslash, a tab, a line break and other
// control bytes are written \\, \t, \n, \r and \xHH, and the bytes of a name that
// is not UTF-8 as \xHH too. The plan never changes while tasks run: what became of
// a task is kept beside it (TaskStates).
class TaskPlan
{
public:
    QString id;
    QString encoderPath;
    QString outputFolder;
    std::vector<PlannedTask> tasks;

    QByteArray text() const;
    // Nothing, with *error saying why, for a file that is no plan.
    static std::optional<TaskPlan> parse(const QByteArray &text, QString *error);
    static std::optional<TaskPlan> load(const QString &path, QString *error);
    // Written beside and renamed over path in one step.
    bool save(const QString &path, QString *error) const;

    // The folder beside a plan where its tasks' states, locks and logs are kept.
    static QString stateFolderOf(const QString &planPath);
    // The file in the output folder that tells a host it sees the plan's output folder.
    QString markerPath() const;

    static QByteArray escaped(const QString &field);
    static std::optional<QString> unescaped(const QByteArray &field);
};
