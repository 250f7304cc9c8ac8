#include "ui/windows/widgetdesktop.h"

#include "i18n/translate.h"
#include "shell/buildsettings.h"
#include "shell/systemfilename.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPushButton>
#include <QMessageBox>
#include <QUrl>

WidgetDesktop::WidgetDesktop(QWidget *owner)
    : m_owner(owner)
{
    // Not a modal box: the failure is heard a moment after the click, while the
    // user may be doing something else.
    QObject::connect(&m_opener, &DesktopOpener::openFailed, &m_opener,
                     [this](const QString &target) { showNotice(CannotOpenMessage(target)); });
}

QString WidgetDesktop::displayText(const QString &text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

void WidgetDesktop::showMessage(const QString &text)
{
    // A plain box: the application's title, the text and OK, no icon.
    QMessageBox box(QMessageBox::NoIcon, ProgramTitle, displayText(text),
                    QMessageBox::Ok, m_owner);
    box.exec();
}

void WidgetDesktop::showNotice(const QString &text)
{
    if (m_noticeAction) {
        m_notice->removeButton(m_noticeAction);
        m_noticeAction->deleteLater();
    }
    m_onNoticeAction = nullptr;
    // Not modal and no event loop of its own: the window stays usable, and what
    // arrives meanwhile (another drop, a second copy's files) only updates it.
    if (!noticeShown()) {
        m_notice = new QMessageBox(QMessageBox::NoIcon, ProgramTitle, QString(),
                                   QMessageBox::Ok, m_owner);
        m_notice->setObjectName(QStringLiteral("intakeNotice"));
        m_notice->setWindowModality(Qt::NonModal);
        QObject::connect(m_notice, &QDialog::finished, m_notice, &QObject::deleteLater);
    }
    m_notice->setText(displayText(text));
    m_notice->show();
    m_notice->raise();
}

void WidgetDesktop::showNoticeWithAction(const QString &text, const QString &actionText, const std::function<void()> &action)
{
    showNotice(text);
    m_onNoticeAction = action;
    m_noticeAction = m_notice->addButton(actionText, QMessageBox::ActionRole);
    m_noticeAction->setObjectName(QStringLiteral("noticeAction"));
    // Taken out before it runs: what it does may open the notice anew.
    QObject::connect(m_noticeAction, &QAbstractButton::clicked, m_notice,
                     [this] {
                         if (const std::function<void()> run = std::exchange(m_onNoticeAction, nullptr))
                             run();
                     });
}

bool WidgetDesktop::noticeShown() const
{
    return m_notice && m_notice->isVisible();
}

bool WidgetDesktop::askYesNo(const QString &text)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), displayText(text),
                    QMessageBox::Yes | QMessageBox::No, m_owner);
    return box.exec() == QMessageBox::Yes;
}

bool WidgetDesktop::askYesNoDefaultNo(const QString &text)
{
    QMessageBox box(QMessageBox::Question, ProgramTitle, displayText(text),
                    QMessageBox::Yes | QMessageBox::No, m_owner);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString WidgetDesktop::CannotOpenMessage(const QString &target)
{
    return Translate(QStringLiteral("The following file, folder or address could not be opened:"))
           + QLatin1Char('\r') + QLatin1Char('"') + SystemFileName::forDisplay(target) + QLatin1Char('"');
}

bool WidgetDesktop::open(const QString &target)
{
    // Web and mail addresses keep their scheme; everything else is a local path,
    // so a file name that looks like an address is still opened as a file.
    const QUrl address(target);
    const bool isAddress = !target.startsWith(QLatin1Char('/')) && !address.scheme().isEmpty()
                           && address.scheme().size() > 1;
    // Without an opener, or with none for this kind of file, the system does
    // nothing at all; the user would not know why. Qt's own opener is left for
    // systems where there is no xdg-open to watch.
    const QString path = isAddress ? QString() : QFileInfo(target).absoluteFilePath();
    if (!isAddress)
        m_opened[path].start();
    if (m_opener.open(isAddress ? target : path))
        return true;
    if (DesktopOpener::SystemOpener().isEmpty()
        && QDesktopServices::openUrl(isAddress ? address : QUrl::fromLocalFile(target)))
        return true;
    showMessage(CannotOpenMessage(target));
    return false;
}

bool WidgetDesktop::openedJustNow(const QString &path)
{
    // Forgotten once answered, so a later "Open with" of the same file adds it.
    const auto found = m_opened.constFind(QFileInfo(path).absoluteFilePath());
    if (found == m_opened.constEnd())
        return false;
    const bool recent = found->isValid() && !found->hasExpired(HandBackWindowMs);
    m_opened.erase(found);
    return recent;
}

QString WidgetDesktop::OpenedByItselfMessage(const QString &path)
{
    return Translate(QStringLiteral("No other program is set to open this file. Choose one in the file manager with "
                                    "\"Open with\":"))
           + QLatin1Char('\r') + QLatin1Char('"') + SystemFileName::forDisplay(path) + QLatin1Char('"');
}
