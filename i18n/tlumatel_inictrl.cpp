#include "i18n/tlumatel_inictrl.h"

#include "i18n/initext.h"
#include "shell/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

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

QString TLumatel_IniCtrl::readIniValue(const QString &section, const QString &key, const QString &defaultValue)
{
    const std::optional<IniText> &ini = iniAt(IniFilePath());
    if (!m_encoded) {
        if (!ini)
            return defaultValue;
        return ini->value(section, key).value_or(defaultValue);
    }
    // The default goes through the same unscrambling as a stored value, so a missing
    // key still gives the plain default.
    const QByteArray scrambledDefault = Scramble(defaultValue.toUtf8(), m_encKey);
    const QByteArray stored = ini ? ini->rawValue(section, key).value_or(scrambledDefault) : scrambledDefault;
    return IniText::decodeText(Unscramble(stored, m_encKey));
}

const std::optional<IniText> &TLumatel_IniCtrl::iniAt(const QString &path)
{
    const QFileInfo file(path);
    const bool exists = file.exists();
    const qint64 size = exists ? file.size() : -1;
    const QDateTime modified = exists ? file.lastModified() : QDateTime();
    const QDateTime changed = exists ? file.metadataChangeTime() : QDateTime();
    if (m_parsed && m_parsed->path == path && m_parsed->size == size && m_parsed->modified == modified
        && m_parsed->changed == changed)
        return m_parsed->text;
    m_parsed.reset();
    // A file that cannot be read throws here and leaves nothing cached.
    m_parsed = ParsedFile{path, size, modified, changed, exists ? IniText::load(path) : std::nullopt};
    return m_parsed->text;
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
