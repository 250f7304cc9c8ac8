#include "shell/configstore.h"

#include "shell/desktop.h"
#include "shell/log.h"
#include "shell/regularfile.h"
#include "shell/settingsfolder.h"
#include "shell/systemfilename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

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
std::optional<int> toInteger(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Some file systems report a full disk only when the data reaches it.
bool syncedToDisk(QFileDevice &file, QString &reason)
{
#ifdef Q_OS_UNIX
    if (::fsync(file.handle()) != 0) {
        reason = SystemFileName::errorText(errno);
        return false;
    }
#else
    Q_UNUSED(file);
    Q_UNUSED(reason);
#endif
    return true;
}

// Rewrites path with bytes without replacing the file, for a folder in which no
// new file can be made. The space is reserved first, so a full disk fails before
// anything is written; the new text goes out in one write, padded with blanks to
// the old length (blanks after the root element are allowed), and only then is the
// file cut to size. A process killed in between leaves a file that still reads.
bool rewriteInPlace(const QString &path, const QByteArray &bytes, QString &reason)
{
    QFile file(path);
    if (!RegularFile::openForWriting(file, QIODevice::ReadWrite | QIODevice::Unbuffered, &reason))
        return false;
    const qint64 oldSize = file.size();
    QByteArray padded = bytes;
    if (padded.size() < oldSize)
        padded.append(QByteArray(oldSize - padded.size(), ' '));
#ifdef Q_OS_UNIX
    if (padded.size() > oldSize) {
        const int error = ::posix_fallocate(file.handle(), 0, padded.size());
        if (error != 0) {
            // Whatever part was reserved goes again; the old bytes were not touched.
            file.resize(oldSize);
            reason = SystemFileName::errorText(error);
            return false;
        }
    }
#endif
    if (file.write(padded) != padded.size() || !file.resize(bytes.size())) {
        reason = file.errorString();
        return false;
    }
    return syncedToDisk(file, reason);
}

} // namespace

QString ConfigStore::defaultFilePath()
{
    return SettingsFolder() + QStringLiteral("OrvantaConverter.xml");
}

ConfigStore::ConfigStore(const QString &filePath)
    : m_filePath(filePath), m_document(RootName) { }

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
    if (!QFile::exists(m_filePath)) {
        m_readOnly = false;
        m_loaded = true;
        return true;
    }
    QString reason;
    const std::optional<QByteArray> read = RegularFile::read(m_filePath, &reason);
    if (!read) {
        m_loadError = QStringLiteral("The settings file \"%1\" cannot be opened: %2").arg(shownPath, reason);
        return false;
    }
    const QByteArray &bytes = *read;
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

std::optional<QString> ConfigStore::readText(const QString &key) const
{
    const XmlNode *value = findValue(key);
    if (!value)
        return std::nullopt;
    return codec().decode(value->value());
}

XmlTextCodec ConfigStore::codec() const
{
    // A file without a declaration is written with the default one, ISO-8859-1.
    const std::optional<XmlDocument::Declaration> &declaration = m_document.declaration();
    return XmlTextCodec(declaration ? declaration->encoding : XmlDocument::Declaration().encoding);
}

bool ConfigStore::writeValue(const QString &key, const QString &text)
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
    // A value that reads the same already keeps the bytes it has (an escape or a
    // character reference written by hand stays as it was).
    const XmlTextCodec valueCodec = codec();
    if (valueCodec.decode(node->value()) != text || node->hasChildElements())
        node->setValue(valueCodec.encode(text));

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
    const QByteArray bytes = m_document.serialize();
    // Written beside the old file and renamed over it, so that a failure at any
    // point leaves the previous file whole.
    QSaveFile file(m_filePath);
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        // Unbuffered, so that a full disk fails this write: commit() would rename a
        // file whose buffered tail could not be written, as if all were well.
        QString reason;
        if (file.write(bytes) != bytes.size())
            reason = file.errorString().isEmpty() ? QStringLiteral("the file could not be written.") : file.errorString();
        else
            syncedToDisk(file, reason);
        if (!reason.isEmpty()) {
            file.cancelWriting();
            return failed(reason);
        }
        if (file.commit())
            return true;
        if (file.error() != QFileDevice::RenameError)
            return failed(file.errorString());
    }
    // No new file can be made in the folder, or none can take the old one's place
    // (the file is a mount of its own): the existing file is rewritten where it is.
    if (!info.exists())
        return failed(file.errorString());
    QString reason;
    if (!rewriteInPlace(m_filePath, bytes, reason))
        return failed(reason);
    return true;
}

void ConfigStore::reportSaveFailure(const QString &errorText)
{
    if (m_desktop)
        m_desktop->showMessage(errorText);
}

int ConfigStore::ReadInteger(const QString &key, int fallback) const
{
    const std::optional<QString> text = readText(key);
    if (!text)
        return fallback;
    // Text that is no number reads as -1, not as the caller's default.
    return toInteger(*text).value_or(-1);
}

QString ConfigStore::ReadString(const QString &key, const QString &fallback) const
{
    return readText(key).value_or(fallback);
}

bool ConfigStore::ReadBoolean(const QString &key, bool fallback) const
{
    const std::optional<QString> stored = readText(key);
    if (!stored)
        return fallback;
    const QString text = stored->toUpper();
    if (text == QLatin1String("TRUE") || text == QLatin1String("YES") || text == QLatin1String("Y"))
        return true;
    if (text == QLatin1String("FALSE") || text == QLatin1String("NO") || text == QLatin1String("N"))
        return false;
    return toInteger(text).value_or(0) != 0;
}

bool ConfigStore::WriteInteger(const QString &key, int value)
{
    return writeValue(key, QString::number(value));
}

bool ConfigStore::WriteString(const QString &key, const QString &value)
{
    return writeValue(key, value);
}

bool ConfigStore::WriteBoolean(const QString &key, bool value)
{
    return writeValue(key, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}
