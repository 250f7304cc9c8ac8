#pragma once

#include "shell/programfolder.h"
#include "support/programfolderwithencoder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A temporary folder that is the program folder while it lives, with the encoder
// linked where the program looks for it (the fake encoder unless told otherwise).
class TemporaryProgramFolder : public QTemporaryDir
{
public:
    explicit TemporaryProgramFolder(const QString &encoder = QStringLiteral(FAKE_ENCODER_PATH))
        : m_ready(isValid() && UseProgramFolderWithEncoder(path(), encoder))
    {
    }

    ~TemporaryProgramFolder()
    {
        // The next folder may have taken over already: a test that makes a new one
        // in init() makes it before the last one goes.
        if (QDir(ProgramFolder()) == QDir(path()))
            SetProgramFolder({});
    }

    // False when the folder or the encoder's link could not be made.
    bool ready() const { return m_ready; }

    // Puts the language files that ship with the program into Languages/.
    bool copyLanguages() const
    {
        const QDir shipped(QStringLiteral(TEST_DATA_DIR "/../../Languages"));
        if (!QDir(path()).mkpath(QStringLiteral("Languages")))
            return false;
        for (const QString &file : shipped.entryList({QStringLiteral("*.lng")}, QDir::Files)) {
            if (!QFile::copy(shipped.filePath(file), filePath(QStringLiteral("Languages/") + file)))
                return false;
        }
        return true;
    }

private:
    bool m_ready;
};
