#pragma once

#include "i18n/inireaderror.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// Folder of the INI file.
enum TPathPrefix {
    ppWindows,
    ppSystem,
    ppProgram,
    ppFixed
};
// Where values come from; itAuto means the registry.
enum TLumatelIniTarget {
    itIniFile,
    itRegistry,
    itAuto
};
// Registry root keys: HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE,
// HKEY_USERS, HKEY_CURRENT_CONFIG and HKEY_DYN_DATA.
enum TLumatelRegRootKey {
    rpClassesRoot,
    rpCurrentUser,
    rpLocalMachine,
    rpUsers,
    rpCurrentConfig,
    rpDynData
};

// Reads one text value by section and key from an INI file (or, on Windows builds
// that have it, the registry), with shared or per-user sections and optionally
// scrambled values. It holds no open file between reads, so the path can be changed
// between calls. The parsed file is kept and parsed again only when the path or the
// file on disk changes (its size or its times), so a window full of captions costs
// one parse, however large the file. A file can also be held (HoldFile): then it is
// read once and never looked at on disk again until it is released.
//
// The INI side reads the way the classic private-profile reader does: section and
// key names match without regard to letter case, the first equals sign of a line
// ends its key, spaces around keys and values are dropped, a value in a matching
// pair of quotes loses them, and a value holds at most MaxValueLength characters.
// When a section or a key occurs twice, the first one counts. Lines starting with
// ';' are comments.
//
// Encoding: the file is UTF-8 (a leading byte-order mark is dropped) when all of it
// is valid UTF-8; otherwise it is 8-bit text of the system's code page. Qt takes the
// system code page on Unix to be UTF-8 always, which cannot read such bytes, so there
// Windows-1252 (Western European, the code page language files written on Windows
// use) stands in for it.
//
// The registry reader that the registry side opens (a registry-backed INI file on
// RegRoot\RegPath, sections as subkeys) is not part of this build: there is no
// registry on Linux and nothing here reads from it.
class TLumatel_IniCtrl : public QObject
{
    Q_OBJECT

public:
    static constexpr quint16 DefaultEncKey = 0x4F56;
    static constexpr int MaxValueLength = 2047;

    explicit TLumatel_IniCtrl(QObject *parent = nullptr);

    // The one read operation. A missing file, section or key gives defaultValue.
    // Throws IniReadError when the INI file exists but cannot be read.
    QString ReadValue(const QString &section, const QString &key, const QString &defaultValue);

    // The names of the INI file's sections in file order, a repeated one as often as
    // it occurs; empty for a missing file. Throws IniReadError like ReadValue.
    QStringList ReadSections();
    // The keys of section (resolved as ReadValue resolves it) in file order, a
    // repeated one as often as it occurs: those that ReadValue finds there. Empty
    // for a missing file or section. Throws IniReadError like ReadValue.
    QStringList ReadSection(const QString &section);

    // Holds the INI file at path: it is read at the next read of that path, and every
    // later read of it answers from what was read then, however the file changes on
    // disk, until ReleaseFile(path). A held file that could not be read keeps raising
    // the same error. Holding a path that is held already changes nothing.
    void HoldFile(const QString &path);
    void ReleaseFile(const QString &path);

    // The section name a read really uses: a blank section repeats the previous
    // one ("Common" on the first read); per-user sections get the user name and a
    // full stop in front. Records the result as LastSection unless section was blank.
    QString ResolveSection(const QString &section);

    // The path of the INI file; fills IniFile in from the program's own name when it is empty.
    QString IniFilePath();

    // The login name of the current user, "(Unknown)" when the system does not give one.
    virtual QString GetLoginName() const;

    // Scrambling and unscrambling take the same steps and keep the length.
    static QByteArray Scramble(const QByteArray &plain, quint16 encKey);
    static QByteArray Unscramble(const QByteArray &scrambled, quint16 encKey);

    bool AlphaCounter() const { return m_alphaCounter; }
    void SetAlphaCounter(bool on);
    bool Common() const { return m_common; }
    void SetCommon(bool on) { m_common = on; }
    QString IniFile() const { return m_iniFile; }
    void SetIniFile(const QString &name);
    TPathPrefix IniPrefix() const { return m_iniPrefix; }
    void SetIniPrefix(TPathPrefix prefix) { m_iniPrefix = prefix; }
    quint8 MaxEntries() const { return m_maxEntries; }
    void SetMaxEntries(quint8 count);
    bool NetUser() const { return m_netUser; }
    void SetNetUser(bool on);
    QString User() const { return m_user; }
    void SetUser(const QString &user) { m_user = user; }
    QString RegPath() const { return m_regPath; }
    void SetRegPath(const QString &path) { m_regPath = path; }
    TLumatelRegRootKey RegRoot() const { return m_regRoot; }
    void SetRegRoot(TLumatelRegRootKey root) { m_regRoot = root; }
    TLumatelIniTarget Target() const { return m_target; }
    void SetTarget(TLumatelIniTarget target);
    quint16 EncKey() const { return m_encKey; }
    void SetEncKey(quint16 key) { m_encKey = key; }
    bool Encoded() const { return m_encoded; }
    void SetEncoded(bool on) { m_encoded = on; }

    // itIniFile or itRegistry: what Target stands for.
    TLumatelIniTarget EffectiveTarget() const { return m_effectiveTarget; }
    QString LastSection() const { return m_lastSection; }

private:
    struct Entry
    {
        QString key;
        QByteArray value;
    };
    struct Section
    {
        QString name;
        QList<Entry> entries;
    };
    struct Contents
    {
        QList<Section> sections;
        bool utf8 = true;
    };
    struct ParsedFile
    {
        QString path;
        qint64 size = -1;
        QDateTime modified;
        QDateTime changed;
        std::optional<Contents> contents;
    };
    struct HeldFile
    {
        bool read = false;
        std::optional<Contents> contents;
        std::optional<IniReadError> error;
    };

    static Contents parse(const QByteArray &bytes);
    // Nothing when no file is there; IniReadError when a file is there but cannot be read.
    static std::optional<Contents> load(const QString &path);
    // The first entry key of the first section called section; nullptr when there is none.
    static const Entry *find(const Contents &contents, const QString &section, const QString &key);
    static QString decode(const Contents &contents, const QByteArray &bytes);

    QString readIniValue(const QString &section, const QString &key, const QString &defaultValue);
    // The parsed INI file; nothing when no file is there. Throws IniReadError
    // when a file is there but cannot be read.
    const std::optional<Contents> &iniContents();
    const std::optional<Contents> &iniAt(const QString &path);

    std::optional<ParsedFile> m_parsed;
    QHash<QString, HeldFile> m_held;

    bool m_alphaCounter = false;
    bool m_common = true;
    QString m_iniFile;
    TPathPrefix m_iniPrefix = ppWindows;
    quint8 m_maxEntries = 16;
    bool m_netUser = false;
    QString m_user;
    QString m_regPath;
    TLumatelRegRootKey m_regRoot = rpCurrentUser;
    TLumatelIniTarget m_target = itAuto;
    quint16 m_encKey = DefaultEncKey;
    bool m_encoded = false;

    TLumatelIniTarget m_effectiveTarget = itRegistry;
    QString m_lastSection;
};
