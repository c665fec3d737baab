/*
 * Turns outline notation into lines, the lines into text or file bytes, and a line list back into
 * notation. OutlineLinesOf does the parsing that both the text and the byte paths rest on, while
 * RenderOutline goes the other way. Malformed notation ends the program at once.
 */
#include "OutlineNotation.h"

#include "Text.h"

#include <Zelm/OutlineCore/SplitLevel.h>

namespace support {

QStringList OutlineLinesOf(const QString& notation, QChar indent)
{
    QStringList lines;
    // Splitting an empty string gives one empty part, which would fail the level check below.
    if (notation.isEmpty())
        return lines;
    for (const QString& line : notation.split(u';')) {
        const qsizetype colon = line.indexOf(u':');
        bool ok = false;
        // Only the first colon divides, so "1:c:d" is level 1 with the text "c:d". A missing or
        // leading colon leaves ok false and is fatal.
        const int level = colon > 0 ? line.left(colon).toInt(&ok) : -1;
        if (!ok || level < 0)
            qFatal("bad outline notation line \"%s\"", qPrintable(line));
        lines << QString(level, indent) + line.mid(colon + 1);
    }
    return lines;
}

std::u16string OutlineText(const QString& notation, char16_t indent)
{
    std::u16string text;
    for (const QString& line : OutlineLinesOf(notation, QChar(indent))) {
        text += U(line);
        text += u"\r\n";
    }
    return text;
}

zelm::OutlineLines ParseOutline(const QString& notation, char16_t indent)
{
    return zelm::OutlineLines::FromText(OutlineText(notation, indent));
}

QString RenderOutline(const zelm::OutlineLines& lines)
{
    QStringList parts;
    for (std::size_t i = 0; i < lines.Count(); ++i) {
        const zelm::LevelAndText split = zelm::SplitLevel(lines.Line(i));
        parts << QString::number(split.Level) + u':' + Q(split.Text);
    }
    return parts.join(u';');
}

QStringList LinesOf(const zelm::OutlineLines& lines)
{
    QStringList out;
    for (std::size_t i = 0; i < lines.Count(); ++i)
        out << Q(lines.Line(i));
    return out;
}

QByteArray LinesBytes(const QStringList& lines, Mark mark)
{
    // The mark is an ordinary first unit here; Le turns it into FF FE.
    QString text = mark == Mark::ByteOrder ? QStringLiteral("\uFEFF") : QString();
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return Le(text);
}

QByteArray OutlineBytes(const QString& notation, Mark mark)
{
    return LinesBytes(OutlineLinesOf(notation), mark);
}

} // namespace support
