#pragma once

#include <QString>
#include <QStringList>

class CaptionAccess;
class QObject;

// The interface texts held in the current language, reloaded by ApplyInterfaceTexts.
// Each starts as its English design text (given in the comment).
struct InterfaceTexts
{
    QString convertFile;        // "Convert file": hint of the convert icon
    QString stopFileConversion; // "Stop file conversion": hint of the stop icon
    QString conversionFailed;   // "Conversion failed.": status after a failed conversion
    QString playFile;           // "Play file!": hint of the play icon
    QString doubleClickToPlay;  // "Doubleclick to play the original file": hint of the thumbnail
    QString removeVideo;        // "Remove video from list": hint of the delete icon
    QString fileReadyToPlay;    // "File ready to play": status after a conversion
    QString readyIn;            // "Ready in:": remaining-time status
    QString duration;           // "Duration:": details line
    QString fileSize;           // "Filesize:": details line
    QString format;             // "Format:": details line
    QString gettingFileDetails; // "Getting file details...": details line while probing

    // "Choose the path for saving converted videos:": the prompt of the output
    // folder chooser's browse dialog, read when the dialog opens.
    QString folderPrompt;

    // Every text in its English design form.
    static InterfaceTexts english();
    // The English texts that ApplyInterfaceTexts looks up, in the order it looks them up.
    static QStringList englishKeys();
};

// The texts of the current language, English until ApplyInterfaceTexts first runs.
const InterfaceTexts &CurrentInterfaceTexts();

// Reloads the held texts for CurrentLanguage(), then sets the hints of mainWindow's
// components: add_video gets its own caption, convert_button the text of "Convert
// all files", Button1 that of "Stop videos load". Components that are not there
// are skipped; mainWindow may be null for the held texts alone.
void ApplyInterfaceTexts(QObject *mainWindow, const CaptionAccess &access);
