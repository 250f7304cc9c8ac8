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
    // A numbered name puts _N before the extension the name ends with, never into
    // the rest of the name or the folder part: "intro.mp4 (copy).mov" as MP4 gives
    // "intro.mp4 (copy)_1.mp4". renamed tells whether a numbered name was needed.
    // isTaken decides whether a candidate (in native separators) is free; by default
    // only existing files are taken.
    // The plain name is tried first, then numbers from firstNumber on: a caller
    // that knows the lower ones are taken passes the next, so that many sources of
    // one name cost one look each. numberTaken gets the number of the result, 0
    // for the plain name.
    static QString freePath(const QString &folder, const QString &sourcePath, const QString &extension,
                            bool *renamed = nullptr,
                            const std::function<bool(const QString &)> &isTaken = fileExists, int firstNumber = 1,
                            int *numberTaken = nullptr);

    // True when path names an existing file; a folder of that name does not count.
    static bool fileExists(const QString &path);
};
