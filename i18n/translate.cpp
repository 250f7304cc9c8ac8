/*
 * Looks texts up in the current language's held language file.
 */
#include "i18n/translate.h"

#include "i18n/language.h"
#include "i18n/languagefile.h"

QString Translate(const QString &english)
{
    return HeldLanguageFile(LanguageFilePath(CurrentLanguage())).translation(english);
}
