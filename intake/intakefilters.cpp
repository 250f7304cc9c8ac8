#include "intake/intakefilters.h"

QList<FileDialogFilter> OpenDialogFilters()
{
    return {
        {QStringLiteral("All supported files"),
         QStringLiteral("*.avi; *.flv; *.mp4; *.mkv; *.mpg; *.mpeg; *.ts;*.webm;*.mts;*.wmv;*.mp3; "
                        "*.m4a;*.ogg; *.ac3; *.mpa; *.wma; *.fla; *.wav;*.mov;*.m2t;*.m4v;")},
        {QStringLiteral("Video Files"),
         QStringLiteral("*.avi; *.flv; *.mp4; *.mkv; *.mpg; *.mpeg; *.ts;*.webm;*.mts;*.wmv;*.mov;*.m2t;*.m4v;")},
        {QStringLiteral("Audio Files"),
         QStringLiteral("*.mp3; *.m4a; *.ogg; *.ac3; *.mpa; *.wma; *.fla; *.wav;")},
        {QStringLiteral("All Files"), QStringLiteral("*.*")},
    };
}

QString QtNameFilter(const FileDialogFilter &filter)
{
    QStringList patterns;
    for (const QString &pattern : filter.patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString trimmed = pattern.trimmed();
        if (!trimmed.isEmpty())
            patterns << trimmed;
    }
    // "*.*" means every file; on Linux many files have no dot at all.
    if (patterns == QStringList{QStringLiteral("*.*")})
        patterns = {QStringLiteral("*")};
    return filter.name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QStringList OpenDialogNameFilters()
{
    QStringList filters;
    for (const FileDialogFilter &filter : OpenDialogFilters())
        filters << QtNameFilter(filter);
    return filters;
}

QStringList VideoMasks()
{
    return {QStringLiteral("*.avi"), QStringLiteral("*.flv"), QStringLiteral("*.mp4"),
            QStringLiteral("*.mkv"), QStringLiteral("*.mpg"), QStringLiteral("*.mpeg"),
            QStringLiteral("*.ts"),  QStringLiteral("*.webm"), QStringLiteral("*.mts"),
            QStringLiteral("*.wmv"), QStringLiteral("*.mov"), QStringLiteral("*.m2t")};
}

QStringList AudioMasks()
{
    return {QStringLiteral("*.mp3"), QStringLiteral("*.ac3"), QStringLiteral("*.wav"),
            QStringLiteral("*.wma"), QStringLiteral("*.ogg"), QStringLiteral("*.mpa"),
            QStringLiteral("*.fla"), QStringLiteral("*.m4a")};
}
