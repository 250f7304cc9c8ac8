#include "i18n/tlumatel_inictrl.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
[[noreturn]] void finding(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}
}

// A language file: every key that the reader lists can be read back, from the file
// on disk and from the held file alike, scrambled reads keep working, and
// scrambling undoes unscrambling.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir folder;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const QByteArray plain = TLumatel_IniCtrl::Unscramble(bytes, TLumatel_IniCtrl::DefaultEncKey);
    if (TLumatel_IniCtrl::Scramble(plain, TLumatel_IniCtrl::DefaultEncKey) != bytes)
        finding("scrambling does not undo unscrambling");

    const QString path = folder.filePath(QStringLiteral("Fuzz.lng"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return 0;
    file.close();

    TLumatel_IniCtrl reader;
    reader.SetIniPrefix(ppFixed);
    reader.SetTarget(itIniFile);
    reader.SetIniFile(path);
    TLumatel_IniCtrl held;
    held.SetIniPrefix(ppFixed);
    held.SetTarget(itIniFile);
    held.SetIniFile(path);
    held.HoldFile(path);

    // No value holds a line break, so this default shows that a key was not found.
    const QString missing = QStringLiteral("\n");
    const QStringList sections = reader.ReadSections();
    if (held.ReadSections() != sections)
        finding("the held file lists other sections");
    for (const QString &section : sections) {
        // Names come trimmed, so only an empty one is blank; a blank name stands for
        // the previous section, so its keys are not its own.
        if (section.isEmpty())
            continue;
        const QStringList keys = held.ReadSection(section);
        for (const QString &key : keys) {
            const QString value = held.ReadValue(section, key, missing);
            if (value == missing)
                finding("a listed key is not found");
            if (value.size() > TLumatel_IniCtrl::MaxValueLength)
                finding("a value is longer than values may be");
        }
        // Every read of the plain reader looks at the file on disk, so only a few.
        for (const QString &key : keys.mid(0, 8)) {
            if (reader.ReadValue(section, key, missing) != held.ReadValue(section, key, missing))
                finding("the file on disk and the held file disagree");
        }
    }
    reader.ReadValue(QStringLiteral("Messages"), QStringLiteral("Ready in:"), QStringLiteral("Ready in:"));

    held.SetEncoded(true);
    if (held.ReadValue(QStringLiteral("\n"), QStringLiteral("\n"), QStringLiteral("Ready in:"))
        != QStringLiteral("Ready in:"))
        finding("a missing scrambled key does not give the plain default");
    for (const QString &section : sections.mid(0, 4)) {
        for (const QString &key : held.ReadSection(section).mid(0, 8))
            held.ReadValue(section, key, QString());
    }
    return 0;
}
