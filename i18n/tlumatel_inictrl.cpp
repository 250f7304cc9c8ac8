#include "i18n/tlumatel_inictrl.h"

#include "shell/programfolder.h"
#include "shell/regularfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#include <vector>
#endif

namespace {
// The running key of the scrambler moves on as R := (R + c) * M + A (mod 65536).
constexpr quint32 ScramblerM = 52845;
constexpr quint32 ScramblerA = 22719;

QByteArray runScrambler(const QByteArray &input, quint16 encKey, bool scrambling)
{
    QByteArray output(input.size(), Qt::Uninitialized);
    quint16 running = encKey;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const quint8 in = quint8(input.at(i));
        const quint8 out = in ^ quint8(running >> 8);
        output[i] = char(out);
        const quint8 scrambled = scrambling ? out : in;
        running = quint16((quint32(running) + scrambled) * ScramblerM + ScramblerA);
    }
    return output;
}

QByteArray trimmed(const QByteArray &bytes)
{
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && quint8(bytes.at(begin)) <= 32)
        ++begin;
    while (end > begin && quint8(bytes.at(end - 1)) <= 32)
        --end;
    return bytes.mid(begin, end - begin);
}

QByteArray unquoted(const QByteArray &value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

bool isValidUtf8(const QByteArray &bytes)
{
    // Stateless, so a sequence cut off at the end of the file counts as an error too.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    Q_UNUSED(text);
    return !decoder.hasError();
}

QString decodeEightBit(const QByteArray &bytes)
{
#ifdef Q_OS_WIN
    QStringDecoder decoder(QStringDecoder::System);
#else
    QStringDecoder decoder("windows-1252");
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
#endif
    return decoder.decode(bytes);
}

// UTF-8 when bytes are valid UTF-8, otherwise the 8-bit code page.
QString decodeText(const QByteArray &bytes)
{
    return isValidUtf8(bytes) ? QString::fromUtf8(bytes) : decodeEightBit(bytes);
}

QString cutToMaxLength(QString text)
{
    if (text.size() <= TLumatel_IniCtrl::MaxValueLength)
        return text;
    qsizetype length = TLumatel_IniCtrl::MaxValueLength;
    // Never leave half of a surrogate pair behind.
    if (text.at(length - 1).isHighSurrogate())
        --length;
    text.truncate(length);
    return text;
}

bool isBlank(const QString &text)
{
    for (QChar c : text) {
        if (c != QLatin1Char(' '))
            return false;
    }
    return true;
}

bool isSeparator(QChar c)
{
#ifdef Q_OS_WIN
    return c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':');
#else
    return c == QLatin1Char('/');
#endif
}

// Where the file name part of a path starts.
qsizetype fileNameStart(const QString &path)
{
    for (qsizetype i = path.size(); i > 0; --i) {
        if (isSeparator(path.at(i - 1)))
            return i;
    }
    return 0;
}

QString withOneSeparator(const QString &folder)
{
    QString native = QDir::toNativeSeparators(folder);
    while (native.size() > 1 && isSeparator(native.back()))
        native.chop(1);
    if (native.isEmpty() || !isSeparator(native.back()))
        native += QDir::separator();
    return native;
}

// The folders that the Windows and System prefixes name. Linux has neither; the
// user's configuration folder and /etc play the same parts there.
QString windowsFolder()
{
#ifdef Q_OS_WIN
    return withOneSeparator(qEnvironmentVariable("SystemRoot", QStringLiteral("C:\\Windows")));
#else
    return withOneSeparator(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
#endif
}

QString systemFolder()
{
#ifdef Q_OS_WIN
    return withOneSeparator(windowsFolder() + QStringLiteral("System32"));
#else
    return withOneSeparator(QStringLiteral("/etc"));
#endif
}
}

TLumatel_IniCtrl::TLumatel_IniCtrl(QObject *parent)
    : QObject(parent)
{
}

void TLumatel_IniCtrl::SetAlphaCounter(bool on)
{
    m_alphaCounter = on;
    if (on && m_maxEntries > 26)
        m_maxEntries = 26;
}

void TLumatel_IniCtrl::SetIniFile(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < fileNameStart(name)) {
        m_iniFile = name + QStringLiteral(".INI");
        return;
    }
    if (isBlank(name.mid(dot + 1))) {
        m_iniFile = name.left(dot) + QStringLiteral(".INI");
        return;
    }
    m_iniFile = name;
}

void TLumatel_IniCtrl::SetMaxEntries(quint8 count)
{
    if (count == m_maxEntries || (m_alphaCounter && count > 26))
        return;
    m_maxEntries = count;
}

void TLumatel_IniCtrl::SetNetUser(bool on)
{
    m_netUser = on;
    if (on)
        m_user = GetLoginName();
}

void TLumatel_IniCtrl::SetTarget(TLumatelIniTarget target)
{
    m_target = target;
    m_effectiveTarget = target == itAuto ? itRegistry : target;
}

QString TLumatel_IniCtrl::IniFilePath()
{
    if (m_iniFile.isEmpty()) {
        const QFileInfo program(QCoreApplication::applicationFilePath());
        m_iniFile = ProgramFolder() + program.completeBaseName() + QStringLiteral(".INI");
    }
    if (m_iniPrefix == ppFixed)
        return m_iniFile;
    const QString fileName = m_iniFile.mid(fileNameStart(m_iniFile));
    switch (m_iniPrefix) {
    case ppWindows:
        return windowsFolder() + fileName;
    case ppSystem:
        return systemFolder() + fileName;
    case ppProgram:
    case ppFixed:
        break;
    }
    return withOneSeparator(ProgramFolder()) + fileName;
}

QString TLumatel_IniCtrl::ResolveSection(const QString &section)
{
    if (isBlank(section))
        return isBlank(m_lastSection) ? QStringLiteral("Common") : m_lastSection;

    QString resolved = section;
    if (m_effectiveTarget == itIniFile && !m_common)
        resolved = (m_netUser ? GetLoginName() : m_user) + QLatin1Char('.') + section;
    // On the registry side the section stays as it is; "#ROOT" is handled by the reader.
    m_lastSection = resolved;
    return resolved;
}

QString TLumatel_IniCtrl::ReadValue(const QString &section, const QString &key, const QString &defaultValue)
{
    const QString resolved = ResolveSection(section);
    if (m_effectiveTarget == itRegistry) {
        // The registry side would open a read-only registry INI file on RegRoot and
        // RegPath plus a backslash (the root key itself for a blank RegPath), read the
        // string value key of the subkey resolved ("#ROOT": the key itself), and
        // scramble the default as below. This build has no registry: nothing is there.
        return defaultValue;
    }
    return readIniValue(resolved, key, defaultValue);
}

QStringList TLumatel_IniCtrl::ReadSections()
{
    QStringList names;
    if (m_effectiveTarget == itRegistry)
        return names;
    if (const std::optional<Contents> &ini = iniContents()) {
        for (const Section &section : ini->sections)
            names << section.name;
    }
    return names;
}

QStringList TLumatel_IniCtrl::ReadSection(const QString &section)
{
    const QString resolved = ResolveSection(section);
    QStringList keys;
    if (m_effectiveTarget == itRegistry)
        return keys;
    const std::optional<Contents> &ini = iniContents();
    if (!ini)
        return keys;
    for (const Section &candidate : ini->sections) {
        if (candidate.name.compare(resolved, Qt::CaseInsensitive) != 0)
            continue;
        for (const Entry &entry : candidate.entries)
            keys << entry.key;
        break;
    }
    return keys;
}

void TLumatel_IniCtrl::HoldFile(const QString &path)
{
    if (!m_held.contains(path))
        m_held.insert(path, HeldFile());
}

void TLumatel_IniCtrl::ReleaseFile(const QString &path)
{
    m_held.remove(path);
}

QString TLumatel_IniCtrl::readIniValue(const QString &section, const QString &key, const QString &defaultValue)
{
    const std::optional<Contents> &ini = iniContents();
    const Entry *entry = ini ? find(*ini, section, key) : nullptr;
    if (!m_encoded)
        return entry ? cutToMaxLength(decode(*ini, entry->value)) : defaultValue;
    // The default goes through the same unscrambling as a stored value, so a missing
    // key still gives the plain default.
    const QByteArray stored = entry ? entry->value.left(MaxValueLength) : Scramble(defaultValue.toUtf8(), m_encKey);
    return decodeText(Unscramble(stored, m_encKey));
}

const std::optional<TLumatel_IniCtrl::Contents> &TLumatel_IniCtrl::iniContents()
{
    const QString path = IniFilePath();
    const auto held = m_held.find(path);
    if (held == m_held.end())
        return iniAt(path);
    if (!held->read) {
        try {
            held->contents = load(path);
        } catch (const IniReadError &error) {
            held->error = error;
        }
        held->read = true;
    }
    if (held->error)
        throw *held->error;
    return held->contents;
}

const std::optional<TLumatel_IniCtrl::Contents> &TLumatel_IniCtrl::iniAt(const QString &path)
{
    const QFileInfo file(path);
    const bool exists = file.exists();
    const qint64 size = exists ? file.size() : -1;
    const QDateTime modified = exists ? file.lastModified() : QDateTime();
    const QDateTime changed = exists ? file.metadataChangeTime() : QDateTime();
    if (m_parsed && m_parsed->path == path && m_parsed->size == size && m_parsed->modified == modified
        && m_parsed->changed == changed)
        return m_parsed->contents;
    m_parsed.reset();
    // A file that cannot be read throws here and leaves nothing cached.
    m_parsed = ParsedFile{path, size, modified, changed, exists ? load(path) : std::nullopt};
    return m_parsed->contents;
}

TLumatel_IniCtrl::Contents TLumatel_IniCtrl::parse(const QByteArray &input)
{
    Contents ini;
    QByteArray bytes = input;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    ini.utf8 = isValidUtf8(bytes);

    Section *current = nullptr;
    for (const QByteArray &rawLine : bytes.split('\n')) {
        const QByteArray line = trimmed(rawLine);
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        if (line.startsWith('[')) {
            const qsizetype close = line.indexOf(']');
            const QByteArray name = close < 0 ? line.mid(1) : line.mid(1, close - 1);
            ini.sections.append(Section{decode(ini, trimmed(name)), {}});
            current = &ini.sections.last();
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!current || equals < 0)
            continue;
        const QByteArray key = trimmed(line.left(equals));
        if (key.isEmpty())
            continue;
        current->entries.append(Entry{decode(ini, key), unquoted(trimmed(line.mid(equals + 1)))});
    }
    return ini;
}

std::optional<TLumatel_IniCtrl::Contents> TLumatel_IniCtrl::load(const QString &path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QString reason;
    const std::optional<QByteArray> bytes = RegularFile::read(path, &reason);
    if (!bytes)
        throw IniReadError(QStringLiteral("Cannot read %1: %2").arg(path, reason).toStdString());
    return parse(*bytes);
}

const TLumatel_IniCtrl::Entry *TLumatel_IniCtrl::find(const Contents &contents, const QString &section,
                                                      const QString &key)
{
    for (const Section &candidate : contents.sections) {
        if (candidate.name.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        for (const Entry &entry : candidate.entries) {
            if (entry.key.compare(key, Qt::CaseInsensitive) == 0)
                return &entry;
        }
        return nullptr;
    }
    return nullptr;
}

QString TLumatel_IniCtrl::decode(const Contents &contents, const QByteArray &bytes)
{
    return contents.utf8 ? QString::fromUtf8(bytes) : decodeEightBit(bytes);
}

QString TLumatel_IniCtrl::GetLoginName() const
{
    const QString unknown = QStringLiteral("(Unknown)");
#ifdef Q_OS_WIN
    wchar_t buffer[63];
    DWORD size = 63;
    if (!GetUserNameW(buffer, &size) || size == 0)
        return unknown;
    return QString::fromWCharArray(buffer, int(size) - 1);
#else
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? size_t(suggested) : size_t(16384));
    passwd entry{};
    passwd *found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found
        || !found->pw_name || !*found->pw_name)
        return unknown;
    return QString::fromLocal8Bit(found->pw_name);
#endif
}

QByteArray TLumatel_IniCtrl::Scramble(const QByteArray &plain, quint16 encKey)
{
    return runScrambler(plain, encKey, true);
}

QByteArray TLumatel_IniCtrl::Unscramble(const QByteArray &scrambled, quint16 encKey)
{
    return runScrambler(scrambled, encKey, false);
}
