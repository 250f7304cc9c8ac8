/*
 * Turns a plan into tab-separated text and back, and reads or replaces its file. Writing escapes
 * the fields so that the tabs and line feeds left in the text are separators; reading therefore
 * splits first and unescapes afterwards. load and save add the file access around parse and text,
 * whose line layouts must be changed together. A failed read yields no plan at all, with the
 * reason in *error, which must point to a string.
 */
#include "cli/taskplan.h"

#include "shell/regularfile.h"
#include "shell/systemfilename.h"

#include <QDir>
#include <QStringDecoder>
#include <cctype>

namespace {
const QByteArray Heading = "# orvanta-convert plan: one task a line, run with orvanta-convert --run PLAN --task N.\n"
                           "# The state column is the state that --status PLAN saw last; --status tells it now.\n"
                           "# task\tstate\tprofile\tsource\toutput\n";

bool isUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)decoder.decode(bytes);
    return !decoder.hasError();
}
}

QByteArray TaskPlan::escaped(const QString &field)
{
    const QByteArray bytes = SystemFileName::toBytes(field);
    const bool highBytesAsThey = isUtf8(bytes);
    QByteArray out;
    for (const char c : bytes) {
        // Unsigned, because a char of 0x80 or more may be negative and would then pass the test
        // for less than 0x20. The hex form is padded to the two digits unescaped takes: byte 7 is
        // written \x07.
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is doubled so that a name containing the two characters \t is not read
        // back as a tab.
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (byte < 0x20 || byte == 0x7f || (byte >= 0x80 && !highBytesAsThey))
            out += "\\x" + QByteArray::number(byte, 16).rightJustified(2, '0');
        else
            out += c;
    }
    return out;
}

std::optional<QString> TaskPlan::unescaped(const QByteArray &field)
{
    // Bytes are gathered first and decoded at the end, since one character can be spread over
    // several escapes, such as \xc3\xa9.
    QByteArray bytes;
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        if (c != '\\') {
            bytes += c;
            continue;
        }
        // Steps to the letter after the backslash; a backslash that ends the field is a broken
        // escape.
        if (++i >= field.size())
            return std::nullopt;
        switch (field.at(i)) {
        case '\\':
            bytes += '\\';
            break;
        case 't':
            bytes += '\t';
            break;
        case 'n':
            bytes += '\n';
            break;
        case 'r':
            bytes += '\r';
            break;
        case 'x': {
            // In a\x09b, i stands at 2 here, the digits are taken from 3 and 4, and after the jump
            // the loop's own step lands on b at 5. Both characters are tested because toInt would
            // also accept a sign, as in "+5".
            const QByteArray hex = field.mid(i + 1, 2);
            if (hex.size() != 2 || !std::isxdigit(static_cast<unsigned char>(hex.at(0)))
                || !std::isxdigit(static_cast<unsigned char>(hex.at(1))))
                return std::nullopt;
            bytes += char(hex.toInt(nullptr, 16));
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return SystemFileName::fromBytes(bytes);
}

QByteArray TaskPlan::text() const
{
    QByteArray out = Heading;
    out += "plan\t" + escaped(id) + '\n';
    out += "encoder\t" + escaped(encoderPath) + '\n';
    out += "output\t" + escaped(outputFolder) + '\n';
    for (const PlannedTask &task : tasks) {
        out += QByteArray::number(task.number) + '\t' + escaped(task.state) + '\t' + QByteArray::number(task.profileID)
               + '\t' + escaped(task.sourcePath) + '\t' + escaped(task.outputPath) + '\n';
    }
    return out;
}

std::optional<TaskPlan> TaskPlan::parse(const QByteArray &text, QString *error)
{
    TaskPlan plan;
    int lineNumber = 0;
    // Counting covers comments and empty lines too, so the number in the message matches the line
    // in an editor.
    const auto wrong = [&lineNumber, error](const QString &why) {
        *error = QStringLiteral("line %1: %2").arg(lineNumber).arg(why);
        return std::nullopt;
    };
    for (const QByteArray &line : text.split('\n')) {
        ++lineNumber;
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> fields = line.split('\t');
        QList<QString> values;
        for (const QByteArray &field : fields) {
            const std::optional<QString> value = unescaped(field);
            if (!value)
                return wrong(QStringLiteral("a field with a broken escape"));
            values << *value;
        }
        const QByteArray &key = fields.first();
        // The three header lines may stand anywhere in the text; when one is repeated, the last
        // one counts.
        if (fields.size() == 2 && key == "plan") {
            plan.id = values.at(1);
        } else if (fields.size() == 2 && key == "encoder") {
            plan.encoderPath = values.at(1);
        } else if (fields.size() == 2 && key == "output") {
            plan.outputFolder = values.at(1);
        } else if (fields.size() == 5) {
            PlannedTask task;
            bool numberRead = false;
            bool profileRead = false;
            task.number = key.toInt(&numberRead);
            task.state = values.at(1);
            task.profileID = fields.at(2).toInt(&profileRead);
            task.sourcePath = values.at(3);
            task.outputPath = values.at(4);
            // Task N must stand at index N - 1 of tasks: with two tasks read, only the number 3 is
            // accepted next.
            if (!numberRead || !profileRead || task.number != int(plan.tasks.size()) + 1)
                return wrong(QStringLiteral("tasks must be numbered 1, 2, 3, ... in order"));
            if (!QDir::isAbsolutePath(task.sourcePath) || !QDir::isAbsolutePath(task.outputPath))
                return wrong(QStringLiteral("a task's paths must be absolute"));
            plan.tasks.push_back(task);
        } else {
            return wrong(QStringLiteral("not a line of a plan"));
        }
    }
    // Checked after the whole text, so an empty file fails here; a plan without tasks passes.
    if (plan.id.isEmpty() || plan.encoderPath.isEmpty() || plan.outputFolder.isEmpty()) {
        *error = QStringLiteral("it is no plan of orvanta-convert (its plan, encoder or output line is missing)");
        return std::nullopt;
    }
    return plan;
}

std::optional<TaskPlan> TaskPlan::load(const QString &path, QString *error)
{
    QString reason;
    const std::optional<QByteArray> bytes = RegularFile::read(path, &reason);
    if (!bytes) {
        *error = QStringLiteral("Cannot read the plan '%1': %2.").arg(SystemFileName::forDisplay(path), reason);
        return std::nullopt;
    }
    std::optional<TaskPlan> plan = parse(*bytes, &reason);
    if (!plan)
        *error = QStringLiteral("The plan '%1' cannot be read: %2.").arg(SystemFileName::forDisplay(path), reason);
    return plan;
}

bool TaskPlan::save(const QString &path, QString *error) const
{
    return RegularFile::replace(path, text(), error);
}

QString TaskPlan::stateFolderOf(const QString &planPath)
{
    // A plan /shared/a.plan keeps its states in /shared/a.plan.tasks, so renaming the plan alone
    // parts it from them.
    return planPath + QStringLiteral(".tasks");
}

QString TaskPlan::markerPath() const
{
    // The id in the name keeps plans that share an output folder apart.
    return QDir(outputFolder).filePath(QStringLiteral(".orvanta-plan-") + id);
}
