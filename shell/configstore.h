#pragma once

#include "shell/configkeys.h"
#include "shell/xmldocument.h"
#include "shell/xmltextcodec.h"

#include <QString>

class Desktop;

// The settings file beside the program ("OrvantaConverter.xml"): read once at
// start-up, answered from memory, rewritten completely after every write and once
// more when the store is destroyed.
//
// Keys are backslash paths below the root element Configuration
// ("Settings\\OutputFolder"); element names are matched without regard to letter
// case. Values are element text: integers in decimal, Booleans as TRUE/FALSE,
// strings as they are, in the encoding that the file's declaration names (see
// XmlTextCodec). A file that carries the read-only attribute at start-up
// makes the store read-only for the whole run: writes then change nothing at all.
//
// Start-up:
//     ConfigStore inifile;                      // or ConfigStore inifile(path) in tests
//     inifile.setDesktop(&desktop);             // where failed saves are shown
//     if (!inifile.load()) {                    // the file is left as it was
//         desktop.showMessage(inifile.loadError());
//         return 1;
//     }
class ConfigStore
{
public:
    // "OrvantaConverter.xml" in the settings folder (SettingsFolder()).
    static QString defaultFilePath();

    explicit ConfigStore(const QString &filePath = defaultFilePath());
    ~ConfigStore();
    ConfigStore(const ConfigStore &) = delete;
    ConfigStore &operator=(const ConfigStore &) = delete;

    QString filePath() const { return m_filePath; }
    void setDesktop(Desktop *desktop) { m_desktop = desktop; }

    // Reads the file once. A missing file gives the empty root and is not created here.
    // False when the file exists but cannot be read or parsed: loadError() then names
    // the file and the place, and the store refuses every write and save, so the file
    // stays exactly as it is.
    bool load();
    QString loadError() const { return m_loadError; }

    bool isReadOnly() const { return m_readOnly; }

    int ReadInteger(const QString &key, int fallback) const;
    QString ReadString(const QString &key, const QString &fallback) const;
    bool ReadBoolean(const QString &key, bool fallback) const;

    // Each write saves the whole file at once. False only when that save failed;
    // the failure has then been shown through the desktop (when one is set) and
    // logged, the tree keeps the new value and the old file stays untouched.
    bool WriteInteger(const QString &key, int value);
    bool WriteString(const QString &key, const QString &value);
    bool WriteBoolean(const QString &key, bool value);

    // The same operations on the keys of ConfigKeys, with the default from that table.
    int ReadInteger(const IntegerKey &key) const { return ReadInteger(QLatin1String(key.path), key.fallback); }
    QString ReadString(const StringKey &key) const { return ReadString(QLatin1String(key.path), key.fallback()); }
    bool ReadBoolean(const BooleanKey &key) const { return ReadBoolean(QLatin1String(key.path), key.fallback); }
    bool WriteInteger(const IntegerKey &key, int value) { return WriteInteger(QLatin1String(key.path), value); }
    bool WriteString(const StringKey &key, const QString &value) { return WriteString(QLatin1String(key.path), value); }
    bool WriteBoolean(const BooleanKey &key, bool value) { return WriteBoolean(QLatin1String(key.path), value); }

    // Writes the file now. False (with errorText filled) when it could not be written;
    // the file on disk is then as it was.
    //
    // The new file is written beside the old one and renamed over it. Where the folder
    // cannot be written but the file can (a shared installation), the file is rewritten
    // in place instead, in one write after its space has been reserved.
    bool save(QString *errorText = nullptr);

private:
    const XmlNode *findValue(const QString &key) const;
    std::optional<QString> readText(const QString &key) const;
    bool writeValue(const QString &key, const QString &text);
    XmlTextCodec codec() const;
    void reportSaveFailure(const QString &errorText);

    QString m_filePath;
    XmlDocument m_document;
    Desktop *m_desktop = nullptr;
    QString m_loadError;
    bool m_loaded = false;
    bool m_readOnly = false;
};
