/*
 * Decides which formats and profiles a chooser can offer and the texts that go with them. The
 * newer formats first get their hints; when the encoder list is known, one pass over the profiles
 * marks the unusable ones and gathers what their formats lack, and a second pass over the formats
 * turns off those left without a usable profile.
 */
#include "encoder/chooserstates.h"

#include "encoder/ffmpegprofiles.h"
#include "encoder/outputformats.h"
#include "i18n/translate.h"

namespace {
const QString ProfileNeeds =
    QStringLiteral("This profile needs the encoder %1, which the installed ffmpeg does not have.");
const QString FormatNeeds =
    QStringLiteral("This format needs the encoder %1, which the installed ffmpeg does not have.");
const QString UnavailableMark = QStringLiteral("(not available)");

struct NewerFormatTexts
{
    int formatID;
    const char *description;
    // Where the catalogue's label is words rather than a name, its translation.
    const char *translatedLabel;
};

// The number that opens an entry must match the FormatID used by the profiles, or its description
// and its disabling land on different items.
const NewerFormatTexts NewerFormats[] = {
    {200, "VP9 video and Opus sound, for web pages and browsers", nullptr},
    {210, "H.265 video and AAC sound: about half the size of H.264 at the same quality", nullptr},
    {220, "AV1 video and Opus sound: the smallest files, slower to make", nullptr},
    {270, "H.264 video and AAC sound at the source's own frame size and frame rate", "As source"},
    {230, "Only the sound, without any loss of quality", nullptr},
    {240, "Only the sound, in small files of good quality", nullptr},
    {250, "Only the sound, uncompressed, for editing programs", nullptr},
    {260, "Only the sound, as AAC, for phones and music players", nullptr},
};
}

ChooserStates ChooserStates::forEncoders(const AvailableEncoders &encoders)
{
    ChooserStates states;
    states.m_unavailableMark = Translate(UnavailableMark);
    for (const NewerFormatTexts &texts : NewerFormats) {
        Item &item = states.m_formats[texts.formatID];
        item.hint = Translate(QString::fromLatin1(texts.description));
        if (texts.translatedLabel)
            item.label = Translate(QString::fromLatin1(texts.translatedLabel));
    }
    // Without a known list only the texts are set and nothing is disabled.
    if (!encoders.known())
        return states;

    QHash<int, bool> formatUsable;
    QHash<int, QStringList> formatMissing;
    for (const TFFMPEG_Params_2 &profile : FFMPEG_Profiles) {
        const QStringList missing = encoders.missingFor(profile);
        // A new entry starts as false and one complete profile makes it true for good, so a format
        // with one usable and one unusable profile stays enabled.
        bool &usable = formatUsable[profile.FormatID];
        usable = usable || missing.isEmpty();
        if (missing.isEmpty())
            continue;
        // Translated while %1 is still in the text, since englishTexts lists it in that form.
        states.m_profiles[profile.ProfileID] = {false, Translate(ProfileNeeds).arg(missing.join(QStringLiteral(", "))), {}};
        QStringList &all = formatMissing[profile.FormatID];
        for (const QString &encoder : missing) {
            if (!all.contains(encoder))
                all.append(encoder);
        }
    }
    for (auto it = formatUsable.cbegin(); it != formatUsable.cend(); ++it) {
        if (it.value())
            continue;
        // Replaces the description set above but keeps a translated label. If the format's
        // profiles lack libx265 and libopus between them, the hint names both.
        Item &item = states.m_formats[it.key()];
        item.enabled = false;
        item.hint = Translate(FormatNeeds).arg(formatMissing.value(it.key()).join(QStringLiteral(", ")));
    }
    return states;
}

// Texts kept outside the table have to be added to this list by hand; table entries follow by
// themselves.
QStringList ChooserStates::englishTexts()
{
    QStringList texts{ProfileNeeds, FormatNeeds, UnavailableMark};
    for (const NewerFormatTexts &format : NewerFormats) {
        texts << QString::fromLatin1(format.description);
        if (format.translatedLabel)
            texts << QString::fromLatin1(format.translatedLabel);
    }
    return texts;
}
