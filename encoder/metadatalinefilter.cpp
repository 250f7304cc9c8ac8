#include "encoder/metadatalinefilter.h"

#include "shell/texthelpers.h"

bool MetadataLineFilter::isMetadata(const QString &line)
{
    qsizetype indent = 0;
    while (indent < line.size() && line.at(indent).unicode() <= 32)
        ++indent;
    // A blank delivery (an empty line, or the start of an indented one) decides nothing.
    if (indent == line.size())
        return m_headingIndent >= 0;
    if (m_headingIndent >= 0 && indent > m_headingIndent)
        return true;
    m_headingIndent = Trim(line) == QLatin1String("Metadata:") ? indent : -1;
    return false;
}
