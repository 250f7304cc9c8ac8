#pragma once

#include <QString>

class CommandLine;
struct ConversionRequest;

// Batches laid out once and run anywhere, a task at a time: the plan and what is
// printed from it. Each returns the exit status of the program.

// --plan: walks the sources of request once, reserves each output's name with an
// empty placeholder, and writes the plan (TaskPlan) to planPath with the folder of
// its tasks' states beside it.
int MakePlan(const ConversionRequest &request, const QString &planPath);

// --status: done / running / failed / pending counts, or with --pending the tasks
// still to do in Slurm's array syntax.
int PrintPlanStatus(const CommandLine &commandLine, const QString &currentFolder);

// --sbatch: a Slurm job script whose array runs the tasks still to do, a slice of
// them per array task.
int PrintJobScript(const CommandLine &commandLine, const QString &currentFolder);

// --parallel-lines: one "orvanta-convert --run PLAN --task N" a task, the same lines
// at every call, so that GNU parallel's --joblog and --resume-failed match them.
int PrintParallelLines(const CommandLine &commandLine, const QString &currentFolder);

// The exit status of a command whose plan or options are wrong.
constexpr int PlanUsageExit = 2;
