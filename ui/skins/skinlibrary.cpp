/*
 * Builds the style sheet of a named skin and sets it on the whole application. A fixed table gives
 * each skin its colours, which are filled into a common template; the hint sheet is added to every
 * skin and also stands alone for "No Skin". Positions are turned into names first, so both ways of
 * choosing a skin end in the same call. An unknown name or position becomes an empty string, which
 * is reported as false and leaves the present look alone.
 */
#include "ui/skins/skinlibrary.h"

#include "ui/uiresources.h"

#include <QApplication>
#include <QFile>
#include <QHash>

namespace {

using Palette = QHash<QString, QString>;

struct Skin
{
    QString name;
    // Maps a token's name, without its braces, to the text put in its place. Not all are colours:
    // the radius tokens are bare numbers, so a unit has to come from the template.
    Palette colours;
};

QString readResource(const QString &path)
{
    // Called before each read, so it does not matter which caller comes first. A file that cannot
    // be opened reads as an empty string.
    InitUiResources();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The tokens each palette fills in skin.qss.
Palette makePalette(std::initializer_list<std::pair<const char *, const char *>> values)
{
    // A key listed twice keeps its later value, since inserting replaces.
    Palette p;
    for (const auto &[key, value] : values)
        p.insert(QString::fromLatin1(key), QString::fromLatin1(value));
    return p;
}

// The table is built on the first call and then shared. Its order defines the positions, from 0
// for Aqua to 6 for Light Silver, so inserting or reordering skins changes what a position means.
const QList<Skin> &skins()
{
    // One skin a block, its tokens in rows: laid out by hand.
    // clang-format off
    static const QList<Skin> table = {
        {QStringLiteral("Aqua"), makePalette({
            {"window", "#e6eef7"}, {"text", "#10253f"}, {"listText", "#10253f"},
            {"buttonText", "#0b2a50"}, {"buttonTop", "#e4f3ff"}, {"buttonMid", "#a9d6ff"},
            {"buttonMid2", "#7fbdf5"}, {"buttonBottom", "#b9e0ff"},
            {"hoverTop", "#f0f9ff"}, {"hoverMid", "#c0e3ff"}, {"hoverMid2", "#94cbfa"},
            {"hoverBottom", "#d0ebff"}, {"border", "#3f7fc2"}, {"accent", "#2b86e6"},
            {"chunkTop", "#9fd2ff"}, {"chunkBottom", "#1a5fb4"}, {"disabledText", "#8a9bb0"},
            {"panelTop", "#f4f8fc"}, {"panelBottom", "#d6e3f1"}, {"panelBorder", "#9db6d3"},
            {"sunken", "#eaf1f9"}, {"editBottom", "#eef5fc"}, {"selection", "#cfe6ff"},
            {"menu", "#f7fbff"}, {"radius", "10"}, {"bigRadius", "14"}})},
        {QStringLiteral("Cool Skin"), makePalette({
            {"window", "#e1eff2"}, {"text", "#12323a"}, {"listText", "#12323a"},
            {"buttonText", "#0d2c33"}, {"buttonTop", "#f2fbfc"}, {"buttonMid", "#cdeef3"},
            {"buttonMid2", "#abdde6"}, {"buttonBottom", "#c4e9ef"},
            {"hoverTop", "#ffffff"}, {"hoverMid", "#dcf5f8"}, {"hoverMid2", "#b6e8ef"},
            {"hoverBottom", "#d3f1f5"}, {"border", "#4a9aa8"}, {"accent", "#1aa0b8"},
            {"chunkTop", "#8fe0ec"}, {"chunkBottom", "#0f7486"}, {"disabledText", "#86a4aa"},
            {"panelTop", "#eef8fa"}, {"panelBottom", "#cde5ea"}, {"panelBorder", "#93c2cb"},
            {"sunken", "#e6f3f5"}, {"editBottom", "#eef8f9"}, {"selection", "#c8eef4"},
            {"menu", "#f5fbfc"}, {"radius", "4"}, {"bigRadius", "6"}})},
        {QStringLiteral("Light White"), makePalette({
            {"window", "#ffffff"}, {"text", "#222222"}, {"listText", "#222222"},
            {"buttonText", "#222222"}, {"buttonTop", "#ffffff"}, {"buttonMid", "#f7f7f7"},
            {"buttonMid2", "#efefef"}, {"buttonBottom", "#e6e6e6"},
            {"hoverTop", "#ffffff"}, {"hoverMid", "#f3f8fd"}, {"hoverMid2", "#e6f0fa"},
            {"hoverBottom", "#dce9f7"}, {"border", "#c2c2c2"}, {"accent", "#4a90d9"},
            {"chunkTop", "#a8cdf2"}, {"chunkBottom", "#2f6fb8"}, {"disabledText", "#a8a8a8"},
            {"panelTop", "#ffffff"}, {"panelBottom", "#f1f1f1"}, {"panelBorder", "#d6d6d6"},
            {"sunken", "#fafafa"}, {"editBottom", "#f7f7f7"}, {"selection", "#dceaf8"},
            {"menu", "#ffffff"}, {"radius", "3"}, {"bigRadius", "5"}})},
        {QStringLiteral("Longhorn Blue"), makePalette({
            {"window", "#d3e0f1"}, {"text", "#0f2547"}, {"listText", "#0f2547"},
            {"buttonText", "#0f2547"}, {"buttonTop", "#f5f9ff"}, {"buttonMid", "#d6e4f7"},
            {"buttonMid2", "#b3cbec"}, {"buttonBottom", "#c9daf2"},
            {"hoverTop", "#ffffff"}, {"hoverMid", "#e1ecfb"}, {"hoverMid2", "#bcd3f3"},
            {"hoverBottom", "#d5e4f8"}, {"border", "#5779ad"}, {"accent", "#2d5fb0"},
            {"chunkTop", "#8fb4ec"}, {"chunkBottom", "#1b428a"}, {"disabledText", "#8797b0"},
            {"panelTop", "#e4edf9"}, {"panelBottom", "#b8cce8"}, {"panelBorder", "#86a2cb"},
            {"sunken", "#dce7f6"}, {"editBottom", "#eaf1fb"}, {"selection", "#c7daf5"},
            {"menu", "#f1f6fd"}, {"radius", "3"}, {"bigRadius", "5"}})},
        {QStringLiteral("Vista XP"), makePalette({
            {"window", "#eef2f7"}, {"text", "#1e2b3a"}, {"listText", "#1e2b3a"},
            {"buttonText", "#10202f"}, {"buttonTop", "#fbfcfe"}, {"buttonMid", "#eaf0f7"},
            {"buttonMid2", "#d7e2ef"}, {"buttonBottom", "#e3ebf5"},
            {"hoverTop", "#eaf6fd"}, {"hoverMid", "#d9f0fc"}, {"hoverMid2", "#bee6fd"},
            {"hoverBottom", "#a7d9f5"}, {"border", "#7a8ea8"}, {"accent", "#3c8ad8"},
            {"chunkTop", "#9fd0fa"}, {"chunkBottom", "#1558b8"}, {"disabledText", "#9aa5b2"},
            {"panelTop", "#fafbfd"}, {"panelBottom", "#dce4ee"}, {"panelBorder", "#aebccd"},
            {"sunken", "#f2f5f9"}, {"editBottom", "#f3f6fa"}, {"selection", "#d6e2f8"},
            {"menu", "#fbfcfd"}, {"radius", "3"}, {"bigRadius", "6"}})},
        {QStringLiteral("Light Green"), makePalette({
            {"window", "#edf6e8"}, {"text", "#1f3514"}, {"listText", "#1f3514"},
            {"buttonText", "#1b3210"}, {"buttonTop", "#f7fcf3"}, {"buttonMid", "#dcf0cd"},
            {"buttonMid2", "#c0e2a6"}, {"buttonBottom", "#d2ecbf"},
            {"hoverTop", "#fbfff8"}, {"hoverMid", "#e6f7d9"}, {"hoverMid2", "#cdebb6"},
            {"hoverBottom", "#ddf2cd"}, {"border", "#6c9e4f"}, {"accent", "#4fa52f"},
            {"chunkTop", "#b6ea96"}, {"chunkBottom", "#2f7d17"}, {"disabledText", "#93a788"},
            {"panelTop", "#f6fbf2"}, {"panelBottom", "#d8e9cc"}, {"panelBorder", "#a7c895"},
            {"sunken", "#eef6e8"}, {"editBottom", "#f2f8ee"}, {"selection", "#d9efc9"},
            {"menu", "#f8fcf5"}, {"radius", "4"}, {"bigRadius", "7"}})},
        {QStringLiteral("Light Silver"), makePalette({
            {"window", "#ebebeb"}, {"text", "#202020"}, {"listText", "#202020"},
            {"buttonText", "#1c1c1c"}, {"buttonTop", "#fdfdfd"}, {"buttonMid", "#e8e8e8"},
            {"buttonMid2", "#d2d2d2"}, {"buttonBottom", "#dedede"},
            {"hoverTop", "#ffffff"}, {"hoverMid", "#f0f0f0"}, {"hoverMid2", "#dcdcdc"},
            {"hoverBottom", "#e8e8e8"}, {"border", "#8e8e8e"}, {"accent", "#5f7185"},
            {"chunkTop", "#c3ced9"}, {"chunkBottom", "#46576a"}, {"disabledText", "#a0a0a0"},
            {"panelTop", "#f8f8f8"}, {"panelBottom", "#d4d4d4"}, {"panelBorder", "#b4b4b4"},
            {"sunken", "#f0f0f0"}, {"editBottom", "#f2f2f2"}, {"selection", "#dde3ea"},
            {"menu", "#fafafa"}, {"radius", "3"}, {"bigRadius", "5"}})},
    };
    // clang-format on
    return table;
}

// Has no row in the table: it is the choice without a palette and is handled by its own position
// throughout.
const QString NoSkinName = QStringLiteral("No Skin");

} // namespace

QStringList SkinLibrary::names()
{
    // Comes first, so an index in this list is one higher than the skin's position: Aqua is at
    // index 1 here but has position 0.
    QStringList result{NoSkinName};
    for (const Skin &skin : skins())
        result << skin.name;
    return result;
}

QString SkinLibrary::nameAtPosition(int position)
{
    // Checked before the range, because this position does not stand for a table row.
    if (position == NoSkinPosition)
        return NoSkinName;
    if (position < 0 || position >= skins().size())
        return {};
    return skins().at(position).name;
}

int SkinLibrary::positionOf(const QString &name)
{
    if (name == NoSkinName)
        return NoSkinPosition;
    for (int i = 0; i < skins().size(); ++i) {
        if (skins().at(i).name == name)
            return i;
    }
    // Stands for an unknown name. Names must match exactly, including case. Callers compare with
    // NoSkinPosition first and treat any other negative value as unknown.
    return -2;
}

QString SkinLibrary::styleSheetFor(const QString &name)
{
    const QString hint = readResource(QStringLiteral(":/skins/hint.qss"));
    const int position = positionOf(name);
    if (position == NoSkinPosition)
        return hint;
    if (position < 0)
        return {};
    QString sheet = readResource(QStringLiteral(":/skins/skin.qss"));
    const Palette &colours = skins().at(position).colours;
    // The braces are part of what is replaced, so "text" cannot match inside {{listText}}, nor
    // "buttonMid" inside {{buttonMid2}}. The hash has no fixed order, which does no harm as no
    // value contains a token. A token the palette lacks stays in the sheet unreplaced, so a new
    // one needs a value in each skin.
    for (auto it = colours.cbegin(); it != colours.cend(); ++it)
        sheet.replace(QStringLiteral("{{") + it.key() + QStringLiteral("}}"), it.value());
    // The hint rules come last, so they win over skin rules of equal weight. The line break keeps
    // the two sheets apart.
    return sheet + QLatin1Char('\n') + hint;
}

bool SkinLibrary::apply(const QString &name)
{
    const QString sheet = styleSheetFor(name);
    // An unknown name gives an empty sheet. Without an application object there is nothing to
    // style, so that fails as well.
    if (sheet.isEmpty() || !qApp)
        return false;
    // Setting the sheet styles every control afresh, even when it is the same sheet.
    if (qApp->styleSheet() != sheet)
        qApp->setStyleSheet(sheet);
    // Also reached when the sheet was already in place, so true means that the skin is in use, not
    // that something changed.
    return true;
}

bool SkinLibrary::platformLookInUse()
{
    if (!qApp)
        return true;
    // Built once, on the first call that finds an application. "No Skin" sets the hint sheet and
    // not an empty one, so both an empty sheet and this one count as the platform's look.
    static const QString noSkin = styleSheetFor(NoSkinName);
    return qApp->styleSheet().isEmpty() || qApp->styleSheet() == noSkin;
}

bool SkinLibrary::applyPosition(int position)
{
    const QString name = nameAtPosition(position);
    // The name is empty for a position outside the table, and apply is then not called.
    return !name.isEmpty() && apply(name);
}
