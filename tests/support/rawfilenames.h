#pragma once

#include <QByteArray>
#include <filesystem>
#include <fstream>
#include <system_error>

// Files and folders whose names are any bytes the system allows, also bytes that
// are no UTF-8: Qt can neither make nor list nor remove them.

inline bool MakeRawFile(const QByteArray &path, const QByteArray &content = "data")
{
    std::ofstream file(path.toStdString(), std::ios::binary);
    file.write(content.constData(), std::streamsize(content.size()));
    return bool(file.flush());
}

inline bool MakeRawFolder(const QByteArray &path)
{
    std::error_code error;
    return std::filesystem::create_directory(path.toStdString(), error);
}

// A QTemporaryDir leaves behind what it cannot list; this removes it first.
inline void RemoveRawTree(const QByteArray &path)
{
    std::error_code ignored;
    std::filesystem::remove_all(path.toStdString(), ignored);
}
