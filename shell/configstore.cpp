#include "shell/configstore.h"

#include "shell/desktop.h"
#include "shell/log.h"
#include "shell/settingsfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QByteArray RootName = "Configuration";

// The read-only attribute of the platform: on Windows Qt reports it as the missing
// owner write permission, on Unix it is that permission bit itself. The bit is
// looked at rather than whether this process may write, so that a file marked
// read-only is honoured even by a process that could write it anyway.
bool carriesReadOnlyMark(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !(info.permissions() & QFileDevice::WriteOwner);
}

QList<QByteArray> keyParts(const QString &key)
{
    QList<QByteArray> parts;
    for (const QString &part : key.split(QLatin1Char('\\'), Qt::SkipEmptyParts))
        parts.append(part.toLocal8Bit());
    return parts;
}

// The trusted interpretations of a stored text, shared by the integer and Boolean readers.
std::optional<int> toInteger(const QByteArray &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

QString ConfigStore::defaultFilePath()
{
    return SettingsFolder() + QStringLiteral("OrvantaConverter.xml");
}

ConfigStore::ConfigStore(const QString &filePath) : m_filePath(filePath), m_document(RootName) {}

ConfigStore::~ConfigStore()
{
    // The last save of the run. The window that would show an error is gone by
    // now, so a failure here only reaches the log.
    m_desktop = nullptr;
    if (m_loaded && !m_readOnly)
        save();
}

bool ConfigStore::load()
{
    m_loaded = false;
    m_loadError.clear();
    const QString shownPath = QDir::toNativeSeparators(m_filePath);
    QFile file(m_filePath);
    if (!file.exists()) {
        m_readOnly = false;
        m_loaded = true;
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_loadError = QStringLiteral("The settings file \"%1\" cannot be opened: %2").arg(shownPath, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_loadError = QStringLiteral("The settings file \"%1\" cannot be read: %2").arg(shownPath, file.errorString());
        return false;
    }
    if (const std::optional<XmlParseError> error = m_document.parse(bytes)) {
        m_loadError = QStringLiteral("The settings file \"%1\" cannot be read: %2 at line %3, column %4.")
                          .arg(shownPath, error->message)
                          .arg(error->line)
                          .arg(error->column);
        return false;
    }
    m_readOnly = carriesReadOnlyMark(m_filePath);
    m_loaded = true;
    return true;
}

const XmlNode *ConfigStore::findValue(const QString &key) const
{
    const QList<QByteArray> parts = keyParts(key);
    if (parts.isEmpty())
        return nullptr;
    // The root must be Configuration exactly; under a foreign root the keys live in
    // a Configuration element inside it, which is where writes put them.
    const XmlNode *node = &m_document.root();
    if (node->name != RootName)
        node = node->childElement(RootName);
    for (const QByteArray &part : parts) {
        if (!node)
            return nullptr;
        node = node->childElement(part);
    }
    return node;
}

bool ConfigStore::writeValue(const QString &key, const QByteArray &stored)
{
    if (!m_loaded || m_readOnly)
        return true;
    const QList<QByteArray> parts = keyParts(key);
    if (parts.isEmpty())
        return true;
    XmlNode *node = &m_document.root();
    if (node->name != RootName)
        node = &node->ensureChildElement(RootName);
    for (const QByteArray &part : parts)
        node = &node->ensureChildElement(part);
    node->text = stored;

    QString errorText;
    if (save(&errorText))
        return true;
    reportSaveFailure(errorText);
    return false;
}

bool ConfigStore::save(QString *errorText)
{
    auto failed = [&](const QString &reason) {
        const QString text = QStringLiteral("The settings could not be saved to \"%1\": %2")
                                 .arg(QDir::toNativeSeparators(m_filePath), reason);
        if (errorText)
            *errorText = text;
        WriteLog(QStringLiteral("Err - ") + text);
        return false;
    };
    if (!m_loaded)
        return failed(QStringLiteral("the file was not read successfully, so it is left as it is."));
    if (m_readOnly || carriesReadOnlyMark(m_filePath))
        return failed(QStringLiteral("the file is read-only."));
    const QFileInfo info(m_filePath);
    if (!QDir().mkpath(info.absolutePath()))
        return failed(QStringLiteral("the folder cannot be created."));
    // Written beside the old file and renamed over it, so that a failure at any
    // point leaves the previous file whole.
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    file.write(m_document.serialize());
    if (!file.commit())
        return failed(file.errorString());
    return true;
}

void ConfigStore::reportSaveFailure(const QString &errorText)
{
    if (m_desktop)
        m_desktop->showMessage(errorText);
}

int ConfigStore::ReadInteger(const QString &key, int fallback) const
{
    const XmlNode *value = findValue(key);
    if (!value)
        return fallback;
    // Text that is no number reads as -1, not as the caller's default.
    return toInteger(decodeValue(value->text)).value_or(-1);
}

QString ConfigStore::ReadString(const QString &key, const QString &fallback) const
{
    const XmlNode *value = findValue(key);
    if (!value)
        return fallback;
    return QString::fromLocal8Bit(decodeValue(value->text));
}

bool ConfigStore::ReadBoolean(const QString &key, bool fallback) const
{
    const XmlNode *value = findValue(key);
    if (!value)
        return fallback;
    const QByteArray text = decodeValue(value->text).toUpper();
    if (text == "TRUE" || text == "YES" || text == "Y")
        return true;
    if (text == "FALSE" || text == "NO" || text == "N")
        return false;
    return toInteger(text).value_or(0) != 0;
}

bool ConfigStore::WriteInteger(const QString &key, int value)
{
    return writeValue(key, QByteArray::number(value));
}

bool ConfigStore::WriteString(const QString &key, const QString &value)
{
    return writeValue(key, encodeValue(value.toLocal8Bit()));
}

bool ConfigStore::WriteBoolean(const QString &key, bool value)
{
    return writeValue(key, value ? QByteArrayLiteral("TRUE") : QByteArrayLiteral("FALSE"));
}

namespace {
const char *const Escapes[][2] = {{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};

// The escape that text holds at position, if any.
const char *const *escapeAt(const QByteArray &text, qsizetype position)
{
    for (const auto &escape : Escapes) {
        if (text.mid(position, qsizetype(qstrlen(escape[0]))) == escape[0])
            return escape;
    }
    return nullptr;
}
}  // namespace

QByteArray ConfigStore::encodeValue(const QByteArray &text)
{
    QByteArray stored;
    stored.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<')
            stored += "&lt;";
        else if (c == '>')
            stored += "&gt;";
        else if (c == '&' && escapeAt(text, i))
            stored += "&amp;";
        else
            stored += c;
    }
    return stored;
}

QByteArray ConfigStore::decodeValue(const QByteArray &stored)
{
    if (!stored.contains('&'))
        return stored;
    QByteArray text;
    text.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (stored[i] == '&') {
            if (const char *const *escape = escapeAt(stored, i)) {
                text += escape[1];
                i += qstrlen(escape[0]) - 1;
                continue;
            }
        }
        text += stored[i];
    }
    return text;
}
