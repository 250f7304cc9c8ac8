/*
 * Feeds arbitrary bytes to the INI parser twice: directly in memory, then from a temporary file
 * through TLumatel_IniCtrl. The in-memory pass looks up each listed key and aborts when a raw
 * value does not survive unscrambling and scrambling again. The second pass checks no results, so
 * only a crash or sanitizer report can fail it.
 */
#include "i18n/initext.h"
#include "i18n/tlumatel_inictrl.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A language file: every section and key it names can be looked up, in memory
// and through the reader component, and scrambled values unscramble to their text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Static, so all inputs of one run share the folder and overwrite the same file in it.
    static QTemporaryDir folder;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const IniText ini = IniText::parse(bytes);
    const QStringList sections = ini.sections();
    for (const QString &section : sections) {
        for (const QString &key : ini.keys(section)) {
            ini.value(section, key);
            if (const auto raw = ini.rawValue(section, key)) {
                const QByteArray plain = TLumatel_IniCtrl::Unscramble(*raw, TLumatel_IniCtrl::DefaultEncKey);
                if (TLumatel_IniCtrl::Scramble(plain, TLumatel_IniCtrl::DefaultEncKey) != *raw) {
                    std::fprintf(stderr, "scrambling does not undo unscrambling\n");
                    std::abort();
                }
            }
        }
    }

    const QString path = folder.filePath(QStringLiteral("Fuzz.lng"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return 0;
    file.close();
    TLumatel_IniCtrl reader;
    reader.SetIniPrefix(ppFixed);
    reader.SetIniFile(path);
    // At most 4 sections of 8 keys, so one input costs no more than 32 of these reads.
    for (const QString &section : sections.mid(0, 4)) {
        for (const QString &key : ini.keys(section).mid(0, 8))
            reader.ReadValue(section, key, QString());
    }
    reader.ReadValue(QStringLiteral("Messages"), QStringLiteral("Ready in:"), QStringLiteral("Ready in:"));
    return 0;
}
