#include "shell/configstore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The settings file: whatever a file holds, reading it, saving it and reading
// the saved file gives the same values; and a value written into it is read back
// as it was written, also after the next start.
namespace {
const char *const Keys[] = {"Settings", "Settings\\OutputFolder", "Settings\\Language", "Settings\\UsedSkin",
                            "Settings\\ConvertCount", "Settings\\LogFile", "Settings\\Message",
                            "Settings\\Missing", "Other\\Deeper\\Key"};
const QString Absent = QStringLiteral("<absent>");

QStringList valuesOf(const ConfigStore &store)
{
    QStringList values;
    for (const char *key : Keys)
        values << store.ReadString(QLatin1String(key), Absent);
    return values;
}

void require(bool holds, const char *what)
{
    if (!holds) {
        std::fprintf(stderr, "settings round trip: %s\n", what);
        std::abort();
    }
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("OrvantaConverter.xml"));
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    // Reader: a file as found, saved and read again.
    if (writeFile(path, bytes)) {
        QStringList before;
        bool saved = false;
        {
            ConfigStore store(path);
            if (store.load()) {
                before = valuesOf(store);
                saved = store.save();
            }
        }
        if (saved) {
            ConfigStore again(path);
            require(again.load(), "a saved file cannot be read again");
            require(valuesOf(again) == before, "a saved file reads other values");
        }
    }

    // Writer: a value made of the input's last bytes, written into the file as found
    // (or into a new one when the file cannot be read).
    const QString value = QString::fromUtf8(bytes.right(64));
    if (!writeFile(path, bytes) || !ConfigStore(path).load())
        QFile::remove(path);
    {
        ConfigStore store(path);
        require(store.load(), "a file that was read once, or none, cannot be read");
        if (!store.WriteString(QStringLiteral("Settings\\OutputFolder"), value))
            return 0;
        require(store.ReadString(QStringLiteral("Settings\\OutputFolder"), Absent) == value,
                "a written value reads otherwise");
    }
    ConfigStore next(path);
    require(next.load(), "a written file cannot be read");
    require(next.ReadString(QStringLiteral("Settings\\OutputFolder"), Absent) == value,
            "a written value reads otherwise after the next start");
    return 0;
}
