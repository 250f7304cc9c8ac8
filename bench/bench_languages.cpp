// Cost of language lookups. The language file is read once and held until the
// language changes or it is reloaded, so a window's captions cost at most one parse;
// a Translate is measured against reading and parsing the same file once, and loading a
// window's captions from a 10 MB file against what it cost when every lookup parsed the
// file again.
#include "i18n/captionaccess.h"
#include "i18n/language.h"
#include "i18n/loadlanguage.h"
#include "i18n/tlumatel_inictrl.h"
#include "i18n/translate.h"
#include "shell/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
// About the size of a shipped language file: 31 captions and 22 messages.
QByteArray languageFile()
{
    QByteArray text = "[MainWindow]\n";
    for (int i = 0; i < 27; ++i)
        text += "Label" + QByteArray::number(i) + "=Beschriftung Nummer " + QByteArray::number(i) + "\n";
    text += "[SettingsWindow]\n";
    for (int i = 0; i < 4; ++i)
        text += "Label" + QByteArray::number(i) + "=Einstellung " + QByteArray::number(i) + "\n";
    text += "[Messages]\n";
    for (int i = 0; i < 21; ++i)
        text += "English message number " + QByteArray::number(i) + "...=Deutsche Meldung Nummer "
                + QByteArray::number(i) + "...\n";
    text += "Waiting to be converted...=Wartet auf Umwandlung...\n";
    return text;
}

class PropertyCaptions : public CaptionAccess
{
public:
    std::optional<QString> caption(const QObject *component) const override
    {
        const QVariant value = component->property("caption");
        return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
    }
    void setCaption(QObject *component, const QString &caption) const override
    {
        component->setProperty("caption", caption);
    }
    void setHint(QObject *, const QString &) const override { }
};

// The shipped sections followed by about 10 MB of further entries.
QByteArray largeLanguageFile()
{
    QByteArray text = languageFile() + "[Notes]\n";
    const QByteArray line = "A note that nothing looks up, long enough to fill the file quickly=yes\n";
    while (text.size() < 10 * 1024 * 1024)
        text += line;
    return text;
}

struct Fixture
{
    explicit Fixture(const QByteArray &contents = languageFile())
    {
        SetProgramFolder(dir.path());
        QDir(dir.path()).mkpath(QStringLiteral("Languages"));
        QFile file(LanguageFilePath(QStringLiteral("German")));
        file.open(QIODevice::WriteOnly);
        file.write(contents);
        SetCurrentLanguage(QStringLiteral("German"));
    }
    QTemporaryDir dir;
};

// A window of 60 components, 30 of them with a caption.
void addComponents(QObject &window)
{
    for (int i = 0; i < 60; ++i) {
        auto *component = new QObject(&window);
        component->setObjectName(QStringLiteral("Label%1").arg(i));
        if (i % 2 == 0)
            component->setProperty("caption", QStringLiteral("English"));
    }
}

// One lookup through a reader that keeps nothing yet: the file read and parsed once.
QString readOnce(const QString &path, const QString &section, const QString &key)
{
    TLumatel_IniCtrl ini;
    ini.SetIniPrefix(ppFixed);
    ini.SetTarget(itIniFile);
    ini.SetIniFile(path);
    return ini.ReadValue(section, key, QString());
}

void BM_ParseOnce(benchmark::State &state)
{
    Fixture fixture;
    const QString path = LanguageFilePath(QStringLiteral("German"));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            readOnce(path, QStringLiteral("Messages"), QStringLiteral("Waiting to be converted...")));
}
BENCHMARK(BM_ParseOnce);

void BM_Translate(benchmark::State &state)
{
    Fixture fixture;
    const QString text = QStringLiteral("Waiting to be converted...");
    for (auto _ : state)
        benchmark::DoNotOptimize(Translate(text));
}
BENCHMARK(BM_Translate);

void BM_LoadLanguageMainWindow(benchmark::State &state)
{
    Fixture fixture;
    QObject window;
    addComponents(window);
    const PropertyCaptions access;
    for (auto _ : state)
        LoadLanguage(&window, QStringLiteral("MainWindow"), QStringLiteral("German"), access);
}
BENCHMARK(BM_LoadLanguageMainWindow);

// The baseline: one parse of the large file for every captioned component, as each
// lookup did when the reader kept nothing.
void BM_LargeFileParsedPerLookup(benchmark::State &state)
{
    Fixture fixture(largeLanguageFile());
    const QString path = LanguageFilePath(QStringLiteral("German"));
    for (auto _ : state) {
        for (int i = 0; i < 60; i += 2)
            benchmark::DoNotOptimize(readOnce(path, QStringLiteral("MainWindow"), QStringLiteral("Label%1").arg(i)));
    }
}
BENCHMARK(BM_LargeFileParsedPerLookup)->Unit(benchmark::kMillisecond);

// Loading the window's captions from the large file: with argument 1 right after
// the file was reloaded (one parse), with 0 again from the held file (no parse).
void BM_LoadLanguageLargeFile(benchmark::State &state)
{
    Fixture fixture(largeLanguageFile());
    QObject window;
    addComponents(window);
    const PropertyCaptions access;
    const bool reloaded = state.range(0) != 0;
    for (auto _ : state) {
        if (reloaded)
            ReloadLanguage();
        LoadLanguage(&window, QStringLiteral("MainWindow"), QStringLiteral("German"), access);
    }
}
BENCHMARK(BM_LoadLanguageLargeFile)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
