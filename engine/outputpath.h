#pragma once

#include <QString>
#include <functional>

// Where a conversion writes its file: the source's name with the profile's
// extension, in the output folder, renamed with _1, _2, ... when a file of that
// name exists. No existing file is ever chosen.
class OutputPath
{
public:
    // clip.avi -> clip.mp4, clip -> clip.mp4, .clip -> .mp4.
    static QString withExtension(const QString &fileName, const QString &extension);

    // The first free path in folder for the source; empty folder gives an empty result.
    // Numbered names replace every occurrence of the extension in the file name,
    // never in the folder part. renamed tells whether a numbered name was needed.
    // isTaken decides whether a candidate (in native separators) is free; by default
    // only existing files are taken.
    static QString freePath(const QString &folder, const QString &sourcePath, const QString &extension,
                            bool *renamed = nullptr,
                            const std::function<bool(const QString &)> &isTaken = fileExists);

    // True when path names an existing file; a folder of that name does not count.
    static bool fileExists(const QString &path);
};
