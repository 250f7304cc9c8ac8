#pragma once

#include <QString>
#include <functional>

class Desktop;
class EntryRows;
struct Tconv_video;

// Starts the probe of a newly created entry; AddVideo does not wait for it.
using LaunchProbe = std::function<void(const Tconv_video &entry)>;

// Told of a file that AddVideo rejects.
using RefuseFile = std::function<void(const QString &path)>;

// Adds one file to the list: rejects an empty file (or one that is no regular
// file), tells refuse and adds nothing; otherwise makes the slide and the entry,
// logs the file and hands the entry to launchProbe. Returns the new entry, or
// nullptr when the file was rejected. The caller has made sure the encoder is there.
const Tconv_video *AddVideo(const QString &path, EntryRows &rows, const RefuseFile &refuse, const LaunchProbe &launchProbe);
// The same, showing a rejected file's message at once.
const Tconv_video *AddVideo(const QString &path, EntryRows &rows, Desktop &desktop, const LaunchProbe &launchProbe);

// The message shown for a rejected file.
QString NotValidFileMessage(const QString &path);
