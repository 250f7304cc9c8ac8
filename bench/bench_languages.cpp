// Cost of language lookups. Every lookup reads and parses the language file again,
// so a Translate is measured against parsing the same file once.
#include "i18n/captionaccess.h"
#include "i18n/initext.h"
#include "i18n/language.h"
#include "i18n/loadlanguage.h"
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
    void setHint(QObject *, const QString &) const override {}
};

struct Fixture
{
    Fixture()
    {
        SetProgramFolder(dir.path());
        QDir(dir.path()).mkpath(QStringLiteral("Languages"));
        QFile file(LanguageFilePath(QStringLiteral("German")));
        file.open(QIODevice::WriteOnly);
        file.write(languageFile());
        SetCurrentLanguage(QStringLiteral("German"));
    }
    QTemporaryDir dir;
};

void BM_ParseOnce(benchmark::State &state)
{
    const QByteArray bytes = languageFile();
    for (auto _ : state) {
        const IniText ini = IniText::parse(bytes);
        benchmark::DoNotOptimize(ini.value(QStringLiteral("Messages"), QStringLiteral("Waiting to be converted...")));
    }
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
    for (int i = 0; i < 60; ++i) {
        auto *component = new QObject(&window);
        component->setObjectName(QStringLiteral("Label%1").arg(i));
        if (i % 2 == 0)
            component->setProperty("caption", QStringLiteral("English"));
    }
    const PropertyCaptions access;
    for (auto _ : state)
        LoadLanguage(&window, QStringLiteral("MainWindow"), QStringLiteral("German"), access);
}
BENCHMARK(BM_LoadLanguageMainWindow);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
