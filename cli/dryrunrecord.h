#pragma once

#include <QString>

// The placeholders a dry run made, written down in its output folder as it makes
// them (.orvanta-dry-run-XXXXXX: one line each, the inode and the path below the
// folder in hex), so that those whose lines never run can be given up later
// (--release FOLDER) without taking anyone's empty file for one of them.
class DryRunRecord
{
public:
    DryRunRecord() = default;
    DryRunRecord(const DryRunRecord &) = delete;
    DryRunRecord &operator=(const DryRunRecord &) = delete;
    ~DryRunRecord();

    // Starts a record in outputFolder; false, with *error, when it cannot be made.
    bool open(const QString &outputFolder, QString *error);
    // Adds the placeholder at path (inside the output folder), as it stands now.
    bool add(const QString &path);

    // Removes, in outputFolder, every placeholder that the dry runs of this user
    // recorded and that is still that very empty file, then their records. Returns
    // how many placeholders went.
    static int releaseIn(const QString &outputFolder);

    inline static const QString Prefix = QStringLiteral(".orvanta-dry-run-");

private:
    QString m_folder;
    int m_fd = -1;
};
