/*
 * Keeps one process-wide set of interface texts, which starts in English and is overwritten in
 * place whenever the language is applied. A table pairs most fields with their English text, which
 * doubles as the lookup key for Translate, so filling the defaults, listing the keys and
 * translating run through the same rows. The folder prompt and two hints stand outside the table
 * and are handled separately in each place.
 */
#include "i18n/interfacetexts.h"

#include "i18n/captionaccess.h"
#include "i18n/translate.h"

#include <QObject>
#include <array>

namespace {
// Ties a field of InterfaceTexts to its English text. The array size must match the number of
// rows: a spare element would hold a null member pointer, which the loops would dereference.
struct HeldText
{
    QString InterfaceTexts::*field;
    const char *english;
};

// In this order the texts are looked up.
const std::array<HeldText, 12> heldTexts{{
    {&InterfaceTexts::convertFile, "Convert file"},
    {&InterfaceTexts::stopFileConversion, "Stop file conversion"},
    {&InterfaceTexts::conversionFailed, "Conversion failed."},
    {&InterfaceTexts::playFile, "Play file!"},
    {&InterfaceTexts::doubleClickToPlay, "Doubleclick to play the original file"},
    {&InterfaceTexts::removeVideo, "Remove video from list"},
    {&InterfaceTexts::fileReadyToPlay, "File ready to play"},
    {&InterfaceTexts::readyIn, "Ready in:"},
    {&InterfaceTexts::duration, "Duration:"},
    {&InterfaceTexts::fileSize, "Filesize:"},
    {&InterfaceTexts::format, "Format:"},
    {&InterfaceTexts::gettingFileDetails, "Getting file details..."},
}};

const char *const convertAllHint = "Convert all files";
const char *const stopLoadHint = "Stop videos load";
const char *const folderPromptText = "Choose the path for saving converted videos:";

InterfaceTexts &held()
{
    static InterfaceTexts texts = InterfaceTexts::english();
    return texts;
}

void setHint(QObject *mainWindow, const char *name, const QString &hint, const CaptionAccess &access)
{
    if (QObject *component = access.ownedComponent(mainWindow, QLatin1String(name)))
        access.setHint(component, hint);
}
}

InterfaceTexts InterfaceTexts::english()
{
    InterfaceTexts texts;
    for (const HeldText &text : heldTexts)
        texts.*text.field = QString::fromLatin1(text.english);
    texts.folderPrompt = QString::fromLatin1(folderPromptText);
    return texts;
}

QStringList InterfaceTexts::englishKeys()
{
    QStringList keys;
    for (const HeldText &text : heldTexts)
        keys << QString::fromLatin1(text.english);
    // These follow the table in the same order as the Translate calls in ApplyInterfaceTexts; keep
    // both in step.
    keys << QString::fromLatin1(convertAllHint) << QString::fromLatin1(stopLoadHint)
         << QString::fromLatin1(folderPromptText);
    return keys;
}

const InterfaceTexts &CurrentInterfaceTexts()
{
    // The reference is to the live object, so a caller that holds on to it sees the new texts
    // after the next ApplyInterfaceTexts.
    return held();
}

void ApplyInterfaceTexts(QObject *mainWindow, const CaptionAccess &access)
{
    InterfaceTexts &texts = held();
    for (const HeldText &text : heldTexts)
        texts.*text.field = Translate(QString::fromLatin1(text.english));

    // All lookups come before the null check, so the held texts are complete and the same keys are
    // looked up even without a window.
    const QString convertAll = Translate(QString::fromLatin1(convertAllHint));
    const QString stopLoad = Translate(QString::fromLatin1(stopLoadHint));
    texts.folderPrompt = Translate(QString::fromLatin1(folderPromptText));
    if (!mainWindow)
        return;

    // add_video's hint repeats its caption, which LoadLanguage has already translated.
    if (QObject *addVideo = access.ownedComponent(mainWindow, QStringLiteral("add_video"))) {
        if (const std::optional<QString> caption = access.caption(addVideo))
            access.setHint(addVideo, *caption);
    }
    setHint(mainWindow, "convert_button", convertAll, access);
    setHint(mainWindow, "Button1", stopLoad, access);
}
