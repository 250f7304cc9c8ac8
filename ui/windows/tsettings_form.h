#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

// The small modal window with the three choices: conversions at the same time,
// interface language and skin. It stores nothing itself: every pick made by the
// user is announced at once by a signal, and the caller saves and applies it.
// Setting a list in code (FormShow) announces nothing.
class Tsettings_form : public QDialog
{
    Q_OBJECT

public:
    // The English title, shown translated.
    static const QString TitleText;
    explicit Tsettings_form(QWidget *parent = nullptr);

    // Fills the three lists from the current settings; call before showing.
    // convertCount is "Settings\ConvertCount" (0..3), usedSkin "Settings\UsedSkin"
    // (-1..6); a value outside its list leaves that list without a selection.
    void FormShow(int convertCount, int usedSkin, const QString &languagesFolder,
                  const QString &currentLanguage);

    // Ticks the segments box as "Settings\Segments" says; announces nothing.
    void showSegments(bool on);

    // The text of the selected language item; empty when none is selected. The
    // caller loads the window's captions in this language after FormShow.
    QString selectedLanguage() const;

    // The language names of the *.lng files of a folder, in name order.
    static QStringList LanguageNames(const QString &languagesFolder);
    // A language file name turned into its list item: the four characters from
    // the first full stop are removed, so German.lng gives German.
    static QString LanguageNameFromFile(const QString &fileName);

    QComboBox *ComboBox1() const { return m_convertCount; }
    QComboBox *lang_combo() const { return m_language; }
    QComboBox *ComboBox2() const { return m_skin; }
    QPushButton *OKBut() const { return m_close; }
    QCheckBox *CheckBox1() const { return m_segments; }

signals:
    // The index picked in the first list: 0..3 for one to four conversions.
    void convertCountChosen(int index);
    // The store position of the picked skin: -1 for "No Skin", else 0..6.
    void skinChosen(int position);
    // The language name picked.
    void languageChosen(const QString &language);
    // The segments box was ticked or cleared.
    void segmentsChosen(bool on);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ComboBox1Change(int index);
    void ComboBox2Change(int index);
    void lang_comboChange(int index);
    void OKButClick();

    QFrame *m_bevel = nullptr;
    QLabel *m_convertCountLabel = nullptr;
    QComboBox *m_convertCount = nullptr;
    QLabel *m_languageLabel = nullptr;
    QComboBox *m_language = nullptr;
    QLabel *m_skinLabel = nullptr;
    QComboBox *m_skin = nullptr;
    QPushButton *m_close = nullptr;
    QCheckBox *m_segments = nullptr;
};
