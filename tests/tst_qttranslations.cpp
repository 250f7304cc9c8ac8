/*
 * Checks that Qt's own texts change with the interface language. One test maps language names to
 * locales through LocaleOfLanguageName; the other calls UseQtTranslationsFor for one or more
 * languages in turn and then looks up two of Qt's texts. The chosen translation applies to the
 * whole application, so it is set back to English after each row. Without Qt's translation files
 * installed the whole run is skipped.
 */
#include "i18n/qttranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QtTest>

// Qt's own texts follow the interface language, at start and on every switch.
class TestQtTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this after each data row, also after a failed one, so no row starts with the
    // language of the one before.
    void cleanup() { UseQtTranslationsFor(QStringLiteral("English")); }
    void languageNamesGiveTheirLocale_data();
    void languageNamesGiveTheirLocale();
    void qtTextsFollowTheLanguage_data();
    void qtTextsFollowTheLanguage();
};

void TestQtTranslations::initTestCase()
{
    const QDir translations(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // English is not in the list: its texts are the ones in Qt's source, so it needs no file. A
    // skip here, before the first test, skips all of them.
    for (const char *code : {"de", "nl", "fr", "es"}) {
        if (!translations.exists(QStringLiteral("qtbase_%1.qm").arg(QLatin1String(code))))
            QSKIP("Qt's translations are not installed (Debian: qt6-translations-l10n)");
    }
}

void TestQtTranslations::languageNamesGiveTheirLocale_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("locale");

    QTest::newRow("German") << "German"
                            << "de";
    QTest::newRow("Dutch") << "Dutch"
                           << "nl";
    QTest::newRow("French") << "French"
                            << "fr";
    QTest::newRow("Spanish") << "Spanish"
                             << "es";
    QTest::newRow("English") << "English"
                             << "en";
    // Names are matched without regard to case, while an unknown or empty name gives the C locale
    // and not the system's own.
    QTest::newRow("letter case of a hand-made file") << "german"
                                                     << "de";
    QTest::newRow("unknown name") << "Elvish"
                                  << "C";
    QTest::newRow("empty") << ""
                           << "C";
}

void TestQtTranslations::languageNamesGiveTheirLocale()
{
    QFETCH(QString, name);
    QFETCH(QString, locale);
    const QLocale found = LocaleOfLanguageName(name);
    // Only the language is compared, so the country that QLocale adds to it plays no part.
    QCOMPARE(found.language() == QLocale::C ? QStringLiteral("C") : QLocale::languageToCode(found.language()),
             locale);
}

void TestQtTranslations::qtTextsFollowTheLanguage_data()
{
    QTest::addColumn<QStringList>("switches"); // the languages chosen one after the other
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("lookIn");

    QTest::newRow("German") << QStringList{"German"} << true << "Abbrechen"
                            << "Suchen in:";
    QTest::newRow("Dutch") << QStringList{"Dutch"} << true << "Annuleren"
                           << "Zoeken in:";
    QTest::newRow("French") << QStringList{"French"} << true << "Annuler"
                            << "Voir dans :";
    QTest::newRow("Spanish") << QStringList{"Spanish"} << true << "Cancelar"
                             << "Ver en:";
    QTest::newRow("English") << QStringList{"English"} << false << "Cancel"
                             << "Look in:";
    // A second choice has to remove the first translation. If German stayed installed, "Abbrechen"
    // would still be found here, as English brings nothing to cover it.
    QTest::newRow("German, then English") << QStringList{"German", "English"} << false << "Cancel"
                                          << "Look in:";
    QTest::newRow("German, then Dutch") << QStringList{"German", "Dutch"} << true << "Annuleren"
                                        << "Zoeken in:";
    QTest::newRow("language Qt does not know") << QStringList{"German", "Elvish"} << false << "Cancel"
                                               << "Look in:";
}

void TestQtTranslations::qtTextsFollowTheLanguage()
{
    QFETCH(QStringList, switches);
    QFETCH(bool, installed);
    QFETCH(QString, cancel);
    QFETCH(QString, lookIn);

    bool last = false;
    for (const QString &language : switches)
        last = UseQtTranslationsFor(language);
    // Only the last call counts: it returns true when a translation was installed, and false for
    // English and for a language that Qt does not know.
    QCOMPARE(last, installed);
    // The lookup goes by context and source text, so no dialog has to exist. Where no translation
    // is found, translate returns the source text, which is what the English rows expect.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), lookIn);
}

QTEST_GUILESS_MAIN(TestQtTranslations)
#include "tst_qttranslations.moc"
