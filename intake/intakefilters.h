#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One entry of the file dialog's type list, its name in English; the dialog shows
// it in the language of the moment.
struct FileDialogFilter
{
    QString name;
    QString patterns; // "*.avi; *.flv; ...;" as shown to the user
};

// The file dialog's type list, in order.
QList<FileDialogFilter> OpenDialogFilters();

// The entry selected when the file dialog opens: "All supported files", so that
// audio files show too.
inline constexpr int OpenDialogSelectedFilter = 0;

// A filter in the form QFileDialog takes: "Video Files (*.avi *.flv ...)", the name
// translated.
QString QtNameFilter(const FileDialogFilter &filter);
QStringList OpenDialogNameFilters();

// Paths in the order a file dialog or a file manager lists them by name: letter
// case aside, and numbers by their value, so clip2 comes before clip10. Paths of
// one folder are expected, as a file dialog gives them.
QStringList SortedAsListed(QStringList paths);

// What a folder intake looks for, in the order the files are added: each mask is
// a walk of the whole folder tree of its own.
QStringList VideoMasks();
QStringList AudioMasks();
