/*
 * Goes through the window's labels and gives each buddy its label's text, tidied, as accessible
 * name; labels without a buddy are skipped.
 */
#include "ui/windows/captionnames.h"

#include <QLabel>
#include <QWidget>

void NameControlsByCaptions(QWidget *window)
{
    for (QLabel *caption : window->findChildren<QLabel *>()) {
        QWidget *control = caption->buddy();
        if (!control)
            continue;
        QString name = caption->text().simplified();
        // "Interface    Language :" reads "Interface Language".
        while (name.endsWith(QLatin1Char(':')))
            name = name.chopped(1).trimmed();
        control->setAccessibleName(name);
    }
}
