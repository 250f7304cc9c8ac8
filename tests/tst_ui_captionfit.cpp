#include "encoder/chooserstates.h"
#include "encoder/outputformats.h"
#include "i18n/language.h"
#include "i18n/loadlanguage.h"
#include "shell/programfolder.h"
#include "support/recordingdesktop.h"
#include "ui/skins/skinlibrary.h"
#include "ui/widgets/label3d.h"
#include "ui/windows/promobanner.h"
#include "ui/windows/taboutbox.h"
#include "ui/windows/tsettings_form.h"
#include "ui/windows/tvconverter_main_form.h"
#include "ui/windows/widgetcaptionaccess.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QtTest>

namespace {

// The program folder of these tests is the source tree, whose Languages folder
// holds the language files that ship.
QString sourceRoot()
{
    return QDir(QStringLiteral(TEST_DATA_DIR "/../..")).absolutePath();
}

QString languagesFolder()
{
    return sourceRoot() + QStringLiteral("/Languages");
}

QList<QPair<int, QString>> pairs(const QList<ChooserItem> &items)
{
    QList<QPair<int, QString>> result;
    for (const ChooserItem &item : items)
        result.append({item.key, item.label});
    return result;
}

QString describe(const QWidget *control, const QString &caption, const QSize &needed)
{
    return QStringLiteral("%1/%2 \"%3\" needs %4x%5, has %6x%7")
        .arg(control->window()->objectName(), control->objectName(), caption)
        .arg(needed.width())
        .arg(needed.height())
        .arg(control->width())
        .arg(control->height());
}

// Labels and buttons: what their style needs to show the whole caption (text,
// picture, padding of the skin) against the room they have.
void checkCaptions(const QWidget *window, QStringList &failures)
{
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        // A 3D label shrinks its font until its text fits its box.
        if (label->text().isEmpty() || label->window() != window || qobject_cast<const Label3D *>(label))
            continue;
        label->ensurePolished(); // hidden ones too: their fonts come with the polish
        if (label->wordWrap()) {
            const int height = label->heightForWidth(label->width());
            if (height > label->height())
                failures << describe(label, label->text(), {label->width(), height});
            continue;
        }
        // The text stands in its line height; only a second line can be cut off below.
        const QSize needed = label->sizeHint();
        const bool lines = label->text().contains(QLatin1Char('\n'));
        if (needed.width() > label->width() || (lines && needed.height() > label->height()))
            failures << describe(label, label->text(), needed);
    }
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (button->text().isEmpty() || button->window() != window)
            continue;
        button->ensurePolished();
        const QSize needed = button->sizeHint();
        if (needed.width() > button->width())
            failures << describe(button, button->text(), needed);
    }
}

// A drop-down list shows every item whole when it is open; closed, it shows every
// item whole too unless it is one whose width the window cannot give (the profile
// list takes all the room there is, and profile names are longer).
void checkList(QComboBox *list, bool mustFitClosed, QStringList &failures)
{
    if (list->count() == 0)
        return;
    if (mustFitClosed && list->sizeHint().width() > list->width())
        failures << describe(list, QStringLiteral("its longest item"), list->sizeHint());

    list->showPopup();
    QAbstractItemView *view = list->view();
    int needed = 0;
    for (int row = 0; row < list->count(); ++row)
        needed = std::max(needed, view->fontMetrics().horizontalAdvance(list->itemText(row)));
    const int room = view->viewport()->width();
    list->hidePopup();
    if (needed > room)
        failures << QStringLiteral("%1/%2: the open list needs %3 px, has %4")
                        .arg(list->window()->objectName(), list->objectName())
                        .arg(needed)
                        .arg(room);
}

void showAndWait(QWidget *window)
{
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

} // namespace

// Every caption of every language file that ships, in every skin, fits the
// control that shows it, measured with the windows' own fonts.
class TestCaptionFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void captionsFitTheirControls_data();
    void captionsFitTheirControls();
};

void TestCaptionFit::initTestCase()
{
    QVERIFY2(QFontDatabase::families().contains(QStringLiteral("Carlito")),
             "the windows' font Carlito is not installed (fonts-crosextra-carlito)");
    SetProgramFolder(sourceRoot());
}

void TestCaptionFit::cleanupTestCase()
{
    SetProgramFolder(QString());
}

void TestCaptionFit::captionsFitTheirControls_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("skin");

    const QStringList languages = Tsettings_form::LanguageNames(languagesFolder());
    QVERIFY(languages.contains(QStringLiteral("English")));
    for (const QString &skin : SkinLibrary::names())
        for (const QString &language : languages)
            QTest::addRow("%s, %s", qPrintable(language), qPrintable(skin)) << language << skin;
}

void TestCaptionFit::captionsFitTheirControls()
{
    QFETCH(QString, language);
    QFETCH(QString, skin);
    QVERIFY(SkinLibrary::apply(skin));
    const WidgetCaptionAccess access;
    RecordingDesktop desktop;
    QStringList failures;

    TVConverter_Main_Form form;
    PromoBanner banner(form.findChild<QWidget *>(QStringLiteral("settings_panel")), desktop);
    LoadLanguage(&form, QStringLiteral("MainWindow"), language, access);
    form.setFormats(pairs(FormatChooserItems()));
    // The labels of words are shown in the language.
    SetCurrentLanguage(language);
    form.setChooserStates(ChooserStates::forEncoders({}));
    SetCurrentLanguage(QStringLiteral("English"));
    showAndWait(&form);
    // Every banner text in turn; the banner is a caption of the window too.
    for (int entry = 0; entry < PromoBanner::Texts().size(); ++entry) {
        banner.setDraw([entry] { return entry; });
        banner.Timer1Timer();
        QCoreApplication::processEvents(); // lays the strip out
        checkCaptions(&form, failures);
    }
    auto *formats = form.findChild<QComboBox *>(QStringLiteral("format_combo"));
    checkList(formats, true, failures);
    for (const ChooserItem &format : FormatChooserItems()) {
        form.setProfiles(pairs(ProfileChooserItems(format.key)));
        checkList(form.findChild<QComboBox *>(QStringLiteral("convert_combo")), false, failures);
    }

    // Opened over the main window, as the program does, so its style sheet reaches them.
    Tsettings_form settings(&form);
    settings.FormShow(0, SkinLibrary::positionOf(skin), languagesFolder(), language);
    LoadLanguage(&settings, QStringLiteral("SettingsWindow"), language, access);
    showAndWait(&settings);
    checkCaptions(&settings, failures);
    for (QComboBox *list : settings.findChildren<QComboBox *>())
        checkList(list, true, failures);
    settings.hide();

    TAboutBox about(desktop, &form);
    showAndWait(&about);
    checkCaptions(&about, failures);

    failures.removeDuplicates();
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral("\n"))));
}

QTEST_MAIN(TestCaptionFit)
#include "tst_ui_captionfit.moc"
