#pragma once

#include <QString>

#include <optional>
#include <sys/types.h>

// What tells that a source file changed: its identity, size and last change.
struct SourceStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;

    bool operator==(const SourceStamp &) const = default;

    // Nothing where the source cannot be looked at as a file.
    static std::optional<SourceStamp> of(const QString &path);
};
