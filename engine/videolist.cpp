#include "engine/videolist.h"

#include "engine/statewords.h"
#include "engine/videogridmodel.h"
#include "i18n/translate.h"
#include "shell/systemfilename.h"
#include "shell/texthelpers.h"

#include <QFileInfo>

Tconv_video &VideoList::createEntry(VideoGridModel &grid, const QString &sourcePath)
{
    const QString fileName = QFileInfo(sourcePath).fileName();

    const int row = grid.appendRow();
    grid.setText(row, nx_poza_yt, QStringLiteral("0"));
    grid.setText(row, nx_nume_video, SystemFileName::forDisplay(fileName));
    grid.setText(row, nx_quality, Translate(StatusText::GettingDetails));
    grid.setText(row, NxProgressColumn1, QStringLiteral("0"));
    grid.setText(row, nx_file_size, QString());
    grid.setText(row, nx_download_image, StateWord::Probing);
    grid.setText(row, nx_delete_image, QStringLiteral("0"));
    grid.setNumber(row, nx_quality_no, 0);
    grid.setNumber(row, nx_video_ID, m_nextVideoID);

    Tconv_video entry;
    entry.VideoID = QString::number(m_nextVideoID);
    entry.FileName = fileName;
    entry.SourcePath = sourcePath;
    entry.FileSize = ReadFileSize(sourcePath).value_or(0);
    // The hidden size column holds only the low 32 bits, as a signed value.
    grid.setNumber(row, nx_video_size, qint32(quint32(quint64(entry.FileSize) & 0xffffffffu)));
    entry.SourceExt = SourceExtOf(fileName);

    m_entries.push_back(entry);
    ++m_nextVideoID;
    return m_entries.back();
}

int VideoList::GetListIndexbyVideoID(const QString &videoId) const
{
    // VideoIDs are handed out as 1, 2, 3... and entries are never removed,
    // so the entry of an id stands at id - 1; the comparison keeps it exact.
    bool isNumber = false;
    const int index = videoId.toInt(&isNumber) - 1;
    if (isNumber && index >= 0 && index < size() && m_entries[size_t(index)].VideoID == videoId)
        return index;
    return -1;
}

Tconv_video *VideoList::find(const QString &videoId)
{
    const int index = GetListIndexbyVideoID(videoId);
    return index < 0 ? nullptr : &m_entries[size_t(index)];
}

QString VideoList::SourceExtOf(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}
