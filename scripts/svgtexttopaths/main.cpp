// Writes an SVG picture with each <text> element replaced by a <path> of the text's
// outlines, drawn with the named font as this machine has it (install the font first:
// fonts-crosextra-carlito for the program's pictures). The text stays in the path's
// <title>. A picture without text draws without loading a font, which keeps it off
// the program's start-up.
//
// Handles what the program's pictures use: x, y, font-family, font-size (pixels),
// font-weight="bold", letter-spacing, text-anchor="middle", fill and fill-opacity.
//
// Usage: QT_QPA_PLATFORM=offscreen svgtexttopaths in.svg > out.svg
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMap>
#include <QPainterPath>
#include <QRegularExpression>
#include <cstdio>

namespace {

QString number(qreal value)
{
    QString text = QString::number(value, 'f', 1);
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString pathData(const QPainterPath &path)
{
    QString data;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        const auto point = [](const QPainterPath::Element &e) { return number(e.x) + ' ' + number(e.y); };
        if (element.isMoveTo()) {
            data += 'M' + point(element);
        } else if (element.isLineTo()) {
            data += 'L' + point(element);
        } else if (element.isCurveTo()) {
            data += 'C' + point(element) + ' ' + point(path.elementAt(i + 1)) + ' ' + point(path.elementAt(i + 2));
            i += 2;
        }
    }
    return data + 'Z';
}

QString outlined(const QMap<QString, QString> &attributes, const QString &text)
{
    QFont font(attributes.value(QStringLiteral("font-family")));
    font.setPixelSize(attributes.value(QStringLiteral("font-size")).toInt());
    font.setBold(attributes.value(QStringLiteral("font-weight")) == QLatin1String("bold"));
    if (attributes.contains(QStringLiteral("letter-spacing")))
        font.setLetterSpacing(QFont::AbsoluteSpacing, attributes.value(QStringLiteral("letter-spacing")).toDouble());
    qreal x = attributes.value(QStringLiteral("x")).toDouble();
    const qreal y = attributes.value(QStringLiteral("y")).toDouble();
    if (attributes.value(QStringLiteral("text-anchor")) == QLatin1String("middle"))
        x -= QFontMetricsF(font).horizontalAdvance(text) / 2;
    QPainterPath path;
    path.addText(x, y, font, text);
    QString element = QStringLiteral("<path d=\"") + pathData(path.simplified()) + '"';
    for (const QString &kept : {QStringLiteral("fill"), QStringLiteral("fill-opacity")}) {
        if (attributes.contains(kept))
            element += QStringLiteral(" %1=\"%2\"").arg(kept, attributes.value(kept));
    }
    return element + QStringLiteral("><title>") + text + QStringLiteral("</title></path>");
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QFile input(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "usage: svgtexttopaths in.svg > out.svg\n");
        return 2;
    }
    const QString svg = QString::fromUtf8(input.readAll());
    static const QRegularExpression textElement(QStringLiteral(R"re(<text ([^>]*)>([^<]*)</text>)re"));
    static const QRegularExpression attribute(QStringLiteral(R"re(([a-z-]+)="([^"]*)")re"));
    QString output;
    qsizetype copied = 0;
    for (auto texts = textElement.globalMatch(svg); texts.hasNext();) {
        const QRegularExpressionMatch text = texts.next();
        QMap<QString, QString> attributes;
        for (auto found = attribute.globalMatch(text.captured(1)); found.hasNext();) {
            const QRegularExpressionMatch pair = found.next();
            attributes.insert(pair.captured(1), pair.captured(2));
        }
        output += svg.mid(copied, text.capturedStart() - copied) + outlined(attributes, text.captured(2));
        copied = text.capturedEnd();
    }
    output += svg.mid(copied);
    std::fputs(output.toUtf8().constData(), stdout);
    return 0;
}
