#include "i18n/translate.h"

QString Translate(const QString &english)
{
    return english;
}
