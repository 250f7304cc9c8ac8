/*
 * Exercises the settings window from outside: values go in through FormShow and showSegments, user
 * actions are played as key presses and mouse clicks, and the results are read from the controls
 * and from signal spies. The tests that need a window build their own, and those that need
 * language files write them into a temporary folder, so no test relies on what another left
 * behind. A thread through most of them is that filling the controls from code stays silent while
 * a user's pick is reported at once. The static functions that turn language files into list items
 * are tested without a window.
 */
#include "ui/skins/skinlibrary.h"
#include "ui/windows/tsettings_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Qt Test runs the private slots in the order they are declared. A slot named like another with
// _data added is not a test of its own: it fills the table whose rows are fed to its namesake.
// makeLanguages is no slot, so it is not run as a test.
class TestSettingsForm : public QObject
{
    Q_OBJECT

private slots:
    void languageNameFromFile_data();
    void languageNameFromFile();
    void languageListSkipsFoldersAndOtherFiles();
    void formShowSelects_data();
    void formShowSelects();
    void userPickEmitsAtOnce_data();
    void userPickEmitsAtOnce();
    void designCaptionsCarryComponentNames_data();
    void designCaptionsCarryComponentNames();
    void skinListInStoreOrder();
    void closeButtonClosesWithoutSignals();
    void segmentsBoxTellsOnlyTheUsersClicks_data();
    void segmentsBoxTellsOnlyTheUsersClicks();

private:
    static void makeLanguages(const QString &folder, const QStringList &files);
};

// Has to return void, because QVERIFY leaves the function with a bare return when its condition
// fails.
void TestSettingsForm::makeLanguages(const QString &folder, const QStringList &files)
{
    QDir().mkpath(folder);
    for (const QString &name : files) {
        QFile file(folder + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One section with one entry is enough here, since the tests that use these files compare
        // only the names in the list.
        file.write("[SettingsWindow]\nOKBut=Close\n");
    }
}

void TestSettingsForm::languageNameFromFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("item");
    QTest::newRow("plain") << "German.lng"
                           << "German";
    // The ending is cut whatever its letter case, and the rest of the name keeps its own.
    QTest::newRow("upper-case extension") << "DUTCH.LNG"
                                          << "DUTCH";
    // Four characters go from the first full stop, whatever follows.
    QTest::newRow("second full stop") << "Pt.BR.lng"
                                      << "Ptlng";
    // The first full stop is at index 1, so the four characters ".b.c" go and "a" and ".lng" are
    // joined to "a.lng".
    QTest::newRow("short part after the stop") << "a.b.c.lng"
                                               << "a.lng";
    // All four characters go, which leaves an empty item.
    QTest::newRow("nothing before the stop") << ".lng"
                                             << "";
}

void TestSettingsForm::languageNameFromFile()
{
    QFETCH(QString, file);
    QFETCH(QString, item);
    QCOMPARE(Tsettings_form::LanguageNameFromFile(file), item);
}

void TestSettingsForm::languageListSkipsFoldersAndOtherFiles()
{
    QTemporaryDir dir;
    const QString languages = dir.filePath(QStringLiteral("Languages"));
    // Three of the five names end in .lng when letter case is ignored. French.lng.bak has .lng in
    // the middle and must not count.
    makeLanguages(languages, {QStringLiteral("German.lng"), QStringLiteral("English.lng"),
                              QStringLiteral("readme.txt"), QStringLiteral("Dutch.LNG"),
                              QStringLiteral("French.lng.bak")});
    // A folder named like a language file shows that the entry's kind is checked as well as its
    // name.
    QVERIFY(QDir(languages).mkdir(QStringLiteral("Spanish.lng")));

    // The expected order is alphabetical, not the order in which the files were made, and
    // Dutch.LNG is listed in spite of its upper-case ending.
    QCOMPARE(Tsettings_form::LanguageNames(languages),
             QStringList({"Dutch", "English", "German"}));
    QCOMPARE(Tsettings_form::LanguageNames(dir.filePath(QStringLiteral("missing"))),
             QStringList());
    // QDir takes an empty path for the working directory, yet no folder given has to mean no
    // languages.
    QCOMPARE(Tsettings_form::LanguageNames(QString()), QStringList());
}

void TestSettingsForm::formShowSelects_data()
{
    // convertCount is a row of the first list, one less than the number of videos its text names:
    // 0 shows "1 (Low CPU usage)". usedSkin is a skin position, where -1 stands for "No Skin".
    QTest::addColumn<int>("convertCount");
    QTest::addColumn<int>("usedSkin");
    QTest::addColumn<QString>("currentLanguage");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("countText");
    QTest::addColumn<QString>("skinText");
    QTest::addColumn<QString>("languageText");
    QTest::addColumn<int>("languageItems");

    const QStringList three{"English.lng", "German.lng", "Dutch.lng"};
    QTest::newRow("fresh settings") << 0 << 4 << "English" << three
                                    << "1 (Low CPU usage)"
                                    << "Vista XP"
                                    << "English" << 3;
    QTest::newRow("four at once, no skin") << 3 << -1 << "German" << three
                                           << "4 (High CPU Usage)"
                                           << "No Skin"
                                           << "German" << 3;
    // Skin positions end at 6, so 7 matches no skin, nor does it match a row of the count list. An
    // empty text means that nothing is selected, rather than a default put in its place.
    QTest::newRow("hand-edited values out of range") << 7 << 7 << "Dutch" << three
                                                     << ""
                                                     << ""
                                                     << "Dutch" << 3;
    // -1 is a valid skin but not a valid count, so the first value below the skins is -2.
    QTest::newRow("negative count") << -1 << -2 << "Dutch" << three << ""
                                    << ""
                                    << "Dutch" << 3;
    // The item keeps the spelling of the file, German, however the stored name is written.
    QTest::newRow("letter case ignored") << 1 << 0 << "gERMAN" << three
                                         << "2 (Normal CPU usage)"
                                         << "Aqua"
                                         << "German" << 3;
    // A two-letter name selects English, whereas a longer unknown name, as in the next row,
    // selects nothing.
    QTest::newRow("two letters look for English") << 2 << 6 << "De" << three
                                                  << "3 (High CPU Usage)"
                                                  << "Light Silver"
                                                  << "English" << 3;
    QTest::newRow("unknown language") << 0 << 4 << "Klingon" << three
                                      << "1 (Low CPU usage)"
                                      << "Vista XP"
                                      << "" << 3;
    // English is not added on its own: without a file the list stays empty.
    QTest::newRow("empty Languages folder") << 0 << 4 << "English" << QStringList()
                                            << "1 (Low CPU usage)"
                                            << "Vista XP"
                                            << "" << 0;
    // The stored name is compared with the shortened item, not with the file name. Pt.BR.lng is
    // listed as "Ptlng", and that is what finds it again.
    QTest::newRow("name without its file") << 0 << 4 << "Ptlng" << QStringList{"Pt.BR.lng"}
                                           << "1 (Low CPU usage)"
                                           << "Vista XP"
                                           << "Ptlng" << 1;
}

void TestSettingsForm::formShowSelects()
{
    QFETCH(int, convertCount);
    QFETCH(int, usedSkin);
    QFETCH(QString, currentLanguage);
    QFETCH(QStringList, files);
    QFETCH(QString, countText);
    QFETCH(QString, skinText);
    QFETCH(QString, languageText);
    QFETCH(int, languageItems);

    QTemporaryDir dir;
    const QString languages = dir.filePath(QStringLiteral("Languages"));
    makeLanguages(languages, files);

    Tsettings_form form;
    // The spies are connected before the window is filled, so a signal sent during FormShow would
    // be counted.
    QSignalSpy counts(&form, &Tsettings_form::convertCountChosen);
    QSignalSpy skins(&form, &Tsettings_form::skinChosen);
    QSignalSpy languagesPicked(&form, &Tsettings_form::languageChosen);
    // A second showing must not keep the items of the first.
    form.FormShow(convertCount, usedSkin, languages, currentLanguage);
    form.FormShow(convertCount, usedSkin, languages, currentLanguage);

    QCOMPARE(form.ComboBox1()->currentText(), countText);
    QCOMPARE(form.ComboBox2()->currentText(), skinText);
    QCOMPARE(form.lang_combo()->count(), languageItems);
    QCOMPARE(form.lang_combo()->currentText(), languageText);
    QCOMPARE(form.selectedLanguage(), languageText);
    // Selections made in code are not choices of the user.
    QCOMPARE(counts.count(), 0);
    QCOMPARE(skins.count(), 0);
    QCOMPARE(languagesPicked.count(), 0);
}

void TestSettingsForm::userPickEmitsAtOnce_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("presses");
    QTest::addColumn<QVariant>("lastValue");
    // The list starts at row 0, so three presses of Down end at row 3, and the row itself is the
    // value sent.
    QTest::newRow("four conversions") << "ComboBox1" << int(Qt::Key_Down) << 3 << QVariant(3);
    QTest::newRow("two conversions") << "ComboBox1" << int(Qt::Key_Down) << 1 << QVariant(1);
    // Home goes to row 0, "No Skin". The value sent is the row less one, hence -1.
    QTest::newRow("No Skin stores -1") << "ComboBox2" << int(Qt::Key_Home) << 1 << QVariant(-1);
    QTest::newRow("last skin") << "ComboBox2" << int(Qt::Key_End) << 1 << QVariant(6);
    // Position 4 is row 5 of the list. Four presses of Up lead to row 1, which is position 0, with
    // a signal at each stop.
    QTest::newRow("Aqua is position 0") << "ComboBox2" << int(Qt::Key_Up) << 4 << QVariant(0);
    // A language is sent by its name, not by its row, since rows shift when files come and go.
    QTest::newRow("language by name") << "lang_combo" << int(Qt::Key_Down) << 1
                                      << QVariant(QStringLiteral("German"));
}

void TestSettingsForm::userPickEmitsAtOnce()
{
    QFETCH(QString, list);
    QFETCH(int, key);
    QFETCH(int, presses);
    QFETCH(QVariant, lastValue);

    QTemporaryDir dir;
    const QString languages = dir.filePath(QStringLiteral("Languages"));
    makeLanguages(languages, {QStringLiteral("English.lng"), QStringLiteral("German.lng")});

    Tsettings_form form;
    // Filled before the spies are connected, so that they count the key presses and nothing else.
    form.FormShow(0, 4, languages, QStringLiteral("English"));
    QSignalSpy counts(&form, &Tsettings_form::convertCountChosen);
    QSignalSpy skins(&form, &Tsettings_form::skinChosen);
    QSignalSpy languagesPicked(&form, &Tsettings_form::languageChosen);

    // The lists are found by object name, so renaming a control breaks this lookup.
    auto *combo = form.findChild<QComboBox *>(list);
    QVERIFY(combo);
    for (int i = 0; i < presses; ++i)
        QTest::keyClick(combo, Qt::Key(key));

    // A reference, because a spy is a QObject and cannot be copied.
    QSignalSpy &chosen = list == QLatin1String("ComboBox1")   ? counts
                         : list == QLatin1String("ComboBox2") ? skins
                                                              : languagesPicked;
    // One signal per pick, not one when the window closes.
    QCOMPARE(chosen.count(), presses);
    QCOMPARE(chosen.last().first(), lastValue);
    // The sum over all three spies equals the number of presses only if the two other lists stayed
    // silent.
    QCOMPARE(counts.count() + skins.count() + languagesPicked.count(), presses);
}

void TestSettingsForm::designCaptionsCarryComponentNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Label1") << "Label1"
                            << "Number of videos to convert at same time:";
    QTest::newRow("Label3") << "Label3"
                            << "Interface    Language :";
    QTest::newRow("Label2") << "Label2"
                            << "Skin:";
    QTest::newRow("OKBut") << "OKBut"
                           << "Close";
    QTest::newRow("CheckBox1") << "CheckBox1"
                               << "Use every processor for long files";
}

void TestSettingsForm::designCaptionsCarryComponentNames()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    Tsettings_form form;
    // Searching for a plain QObject lets labels, the button and the check box share one test, as
    // all of them have a "text" property.
    QObject *control = form.findChild<QObject *>(name);
    QVERIFY(control);
    QCOMPARE(control->property("text").toString(), caption);
    QCOMPARE(form.objectName(), QStringLiteral("settings_form"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Orvanta Free Video Converter - Settings"));
    QCOMPARE(form.size(), QSize(485, 165));
    QVERIFY(!(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
}

void TestSettingsForm::skinListInStoreOrder()
{
    // The order is a contract: a skin is stored by position, which is its row less one, so
    // inserting a name in the middle would change what stored numbers mean. "Vista XP" is in row 5
    // and has position 4.
    const QStringList expected{"No Skin", "Aqua", "Cool Skin", "Light White",
                               "Longhorn Blue", "Vista XP", "Light Green", "Light Silver"};
    QCOMPARE(SkinLibrary::names(), expected);
    Tsettings_form form;
    QStringList items;
    // FormShow is not called here, so the skin list has to be filled by the constructor already.
    for (int i = 0; i < form.ComboBox2()->count(); ++i)
        items << form.ComboBox2()->itemText(i);
    QCOMPARE(items, expected);
    QVERIFY(!form.ComboBox1()->isEditable());
    QVERIFY(!form.ComboBox2()->isEditable());
    QVERIFY(!form.lang_combo()->isEditable());
}

void TestSettingsForm::closeButtonClosesWithoutSignals()
{
    Tsettings_form form;
    form.FormShow(0, 4, QString(), QStringLiteral("English"));
    QSignalSpy skins(&form, &Tsettings_form::skinChosen);
    form.show();
    // The window must be on screen first, or the check that it is hidden after the click would
    // prove nothing.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.OKBut(), Qt::LeftButton);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(skins.count(), 0);
}

void TestSettingsForm::segmentsBoxTellsOnlyTheUsersClicks_data()
{
    QTest::addColumn<bool>("stored");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

void TestSettingsForm::segmentsBoxTellsOnlyTheUsersClicks()
{
    QFETCH(bool, stored);
    Tsettings_form form;
    // Connected before showSegments, so that setting the box from code would be caught if it sent
    // the signal.
    QSignalSpy chosen(&form, &Tsettings_form::segmentsChosen);
    form.showSegments(stored);
    QCOMPARE(form.CheckBox1()->isChecked(), stored);
    QCOMPARE(chosen.count(), 0);
    QTest::mouseClick(form.CheckBox1(), Qt::LeftButton);
    QCOMPARE(chosen.count(), 1);
    // The signal carries the new state: a box stored as on is off after one click. Running both
    // states rules out a constant answer.
    QCOMPARE(chosen.first().first().toBool(), !stored);
}

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it.
QTEST_MAIN(TestSettingsForm)
#include "tst_ui_settingsform.moc"
