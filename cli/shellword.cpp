/*
 * Quotes a word for a shell by testing its bytes against a list of plain ones.
 */
#include "cli/shellword.h"

#include "shell/systemfilename.h"

#include <algorithm>

QByteArray ShellWord(const QString &word)
{
    const QByteArray bytes = SystemFileName::toBytes(word);
    static const QByteArray plainBytes("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_@%+:,./-");
    const bool plain = !bytes.isEmpty()
                       && std::all_of(bytes.cbegin(), bytes.cend(), [](char byte) { return plainBytes.contains(byte); });
    if (plain)
        return bytes;
    // An empty word also comes here and gives ''; the word it's becomes 'it'\''s'.
    QByteArray quoted = bytes;
    quoted.replace('\'', QByteArrayLiteral("'\\''"));
    return '\'' + quoted + '\'';
}
