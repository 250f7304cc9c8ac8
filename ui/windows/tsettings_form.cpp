/*
 * Shows the current settings in three lists and a check box, and reports each pick by a signal.
 * The constructor builds the controls and connects only signals that a user's action raises, so
 * FormShow and showSegments can set values without echoing them back. FormShow must run before the
 * window is shown, because it replaces the built-in language items with those found on disk. List
 * positions are the values exchanged with the caller, except that skins are shifted by one and
 * languages travel by name.
 */
#include "ui/windows/tsettings_form.h"

#include "ui/skins/skinlibrary.h"
#include "ui/uiaccessibility.h"
#include "ui/uiresources.h"
#include "ui/widgets/dropdownlist.h"
#include "ui/windows/captionnames.h"
#include "ui/windows/fixeddialogflags.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

const QString Tsettings_form::TitleText = QStringLiteral("Orvanta Free Video Converter - Settings");

namespace {

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, const QRect &geometry)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// Makes a list whose position is relative to its parent, here the sunken frame: x = 284 in the
// frame is 292 in the window.
QComboBox *makeList(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *list = new DropDownList(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setEditable(false); // only the items can be chosen
    list->setGeometry(geometry);
    return list;
}

} // namespace

Tsettings_form::Tsettings_form(QWidget *parent)
    : QDialog(parent, FixedDialogFlags(true))
{
    // Comes before the first ":/pictures" path is used for an icon.
    InitUiResources();
    InstallUiAccessibility();
    setObjectName(QStringLiteral("settings_form"));
    setWindowTitle(TitleText);
    setWindowIcon(QIcon(QStringLiteral(":/pictures/program_icon.svg")));
    setModal(true);
    setFixedSize(485, 165);
    // A sheet, not a font: opened over the main window, this window inherits that
    // window's sheet, whose font rule would win over a font set here.
    setStyleSheet(QStringLiteral("QWidget { font-family: Carlito; font-size: 15px; }"));

    m_bevel = new QFrame(this);
    m_bevel->setObjectName(QStringLiteral("Bevel1"));
    m_bevel->setFrameShape(QFrame::StyledPanel);
    m_bevel->setFrameShadow(QFrame::Sunken);
    m_bevel->setGeometry(8, 8, 469, 112);

    // The captions stand left, the lists right, one row each.
    m_convertCountLabel = makeLabel(m_bevel, "Label1",
                                    QStringLiteral("Number of videos to convert at same time:"),
                                    QRect(12, 10, 268, 26));
    m_convertCount = makeList(m_bevel, "ComboBox1", QRect(284, 10, 173, 26));
    // The position of an item is the value announced and stored, so the order matters: "3 (High
    // CPU Usage)" stands for 2.
    m_convertCount->addItems({QStringLiteral("1 (Low CPU usage)"),
                              QStringLiteral("2 (Normal CPU usage)"),
                              QStringLiteral("3 (High CPU Usage)"),
                              QStringLiteral("4 (High CPU Usage)")});

    m_languageLabel = makeLabel(m_bevel, "Label3", QStringLiteral("Interface    Language :"),
                                QRect(12, 43, 268, 26));
    m_language = makeList(m_bevel, "lang_combo", QRect(284, 43, 173, 26));
    // These items last only until FormShow, which clears the list.
    m_language->addItems({QStringLiteral("English"), QStringLiteral("German"),
                          QStringLiteral("Dutch")});

    m_skinLabel = makeLabel(m_bevel, "Label2", QStringLiteral("Skin:"), QRect(12, 76, 268, 26));
    m_skin = makeList(m_bevel, "ComboBox2", QRect(284, 76, 173, 26));
    // FormShow and ComboBox2Change count on one entry ahead of the numbered skins, so store
    // position 0 is item 1.
    m_skin->addItems(SkinLibrary::names());
    // Makes the opened list tall enough to show every skin without scrolling.
    m_skin->setMaxVisibleItems(m_skin->count());
    // A buddy ties each caption to its list, so a shortcut in the caption moves the focus there.
    m_convertCountLabel->setBuddy(m_convertCount);
    m_languageLabel->setBuddy(m_language);
    m_skinLabel->setBuddy(m_skin);

    m_close = new QPushButton(QIcon(QStringLiteral(":/pictures/close.svg")),
                              QStringLiteral("Close"), this);
    m_close->setObjectName(QStringLiteral("OKBut"));
    m_close->setIconSize(QSize(18, 18));
    m_close->setGeometry(365, 128, 112, 30);
    // Enter presses Close when no other button has the focus.
    m_close->setDefault(true);

    // Beside the Close button, where the window has room for one more row.
    m_segments = new QCheckBox(QStringLiteral("Use every processor for long files"), this);
    m_segments->setObjectName(QStringLiteral("CheckBox1"));
    m_segments->setGeometry(12, 131, 345, 24);
    // clicked is raised by the user but not by setChecked, so showSegments stays silent. The
    // signal is passed straight on with the new state.
    connect(m_segments, &QCheckBox::clicked, this, &Tsettings_form::segmentsChosen);

    // activated, not currentIndexChanged: only a user's pick counts.
    connect(m_convertCount, &QComboBox::activated, this, &Tsettings_form::ComboBox1Change);
    connect(m_skin, &QComboBox::activated, this, &Tsettings_form::ComboBox2Change);
    connect(m_language, &QComboBox::activated, this, &Tsettings_form::lang_comboChange);
    connect(m_close, &QPushButton::clicked, this, &Tsettings_form::OKButClick);
    // Comes last, when all controls exist with their captions and buddies.
    NameControlsByCaptions(this);
}

// Sets each list from stored values that may be out of date or damaged; whatever has no matching
// item ends up as no selection instead of a wrong one.
void Tsettings_form::FormShow(int convertCount, int usedSkin, const QString &languagesFolder,
                              const QString &currentLanguage)
{
    // A count of 7 in the list of four gives -1, which clears the selection.
    auto selectOrNone = [](QComboBox *list, int index) {
        list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
    };
    selectOrNone(m_convertCount, convertCount);
    // The stored skin starts at -1 and the list at 0, so -1 selects the first item and 6 the
    // eighth.
    selectOrNone(m_skin, usedSkin + 1);

    // Cleared first, or a second call would list every language twice. Adding to an empty list
    // selects its first item, so the selection is set afterwards.
    m_language->clear();
    m_language->addItems(LanguageNames(languagesFolder));
    // A stored name shorter than three characters, such as an empty one or "de", counts as
    // English. If no item has the wanted name, findText gives -1 and nothing is selected.
    const QString wanted = currentLanguage.size() < 3 ? QStringLiteral("English")
                                                      : currentLanguage;
    // MatchFixedString compares whole texts without regard to letter case.
    m_language->setCurrentIndex(m_language->findText(wanted, Qt::MatchFixedString));
}

void Tsettings_form::showSegments(bool on)
{
    m_segments->setChecked(on);
}

QString Tsettings_form::selectedLanguage() const
{
    // The index is -1 after FormShow when the wanted language has no file in the folder.
    return m_language->currentIndex() < 0 ? QString() : m_language->currentText();
}

QStringList Tsettings_form::LanguageNames(const QString &languagesFolder)
{
    // An empty path would make QDir list the working directory.
    if (languagesFolder.isEmpty())
        return {};
    // Name order is what the reference file system lists; hidden and system
    // files count like any other, folders never.
    const QDir folder(languagesFolder);
    // The filter ignores letter case, so a name ending in .LNG is found too. A folder that does
    // not exist gives an empty list.
    const QStringList files = folder.entryList({QStringLiteral("*.lng")},
                                               QDir::Files | QDir::Hidden | QDir::System,
                                               QDir::Name | QDir::IgnoreCase);
    QStringList names;
    for (const QString &file : files)
        names << LanguageNameFromFile(file);
    return names;
}

// In Deutsch.lng the first full stop is at index 7, so characters 7 to 10 go and Deutsch is left.
// A name without a full stop is returned unchanged.
QString Tsettings_form::LanguageNameFromFile(const QString &fileName)
{
    QString name = fileName;
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.remove(dot, 4);
    return name;
}

// Runs at every show event, so a window the user had dragged away is centred again when it is next
// opened.
void Tsettings_form::showEvent(QShowEvent *event)
{
    // Centred on the screen, not on the main window.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void Tsettings_form::ComboBox1Change(int index)
{
    // The position goes out unchanged: picking the first item sends 0, meaning one conversion.
    emit convertCountChosen(index);
}

void Tsettings_form::ComboBox2Change(int index)
{
    // Undoes the shift made in FormShow: the first item sends -1, the second 0.
    emit skinChosen(index - 1);
}

void Tsettings_form::lang_comboChange(int index)
{
    // Sends the name, because positions depend on which files the folder holds.
    emit languageChosen(m_language->itemText(index));
}

void Tsettings_form::OKButClick()
{
    // Only closes the window; each pick was already announced when it was made, so there is
    // nothing left to apply or undo.
    accept();
}
