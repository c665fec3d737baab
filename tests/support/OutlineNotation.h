#pragma once

// The compact outline notation the suites write outlines in: lines separated
// by ';', each written as its number of leading indentation units, ':', and
// the item text: "0:Colors;1:Red". "0:" is an empty line, "1:" a tab and
// nothing else, "" no lines at all. A text never begins with a tab or a
// space: those would be indentation.

#include <Zelm/OutlineCore/OutlineLines.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string>

namespace support {

/// Whether outline bytes start with the byte-order mark FF FE.
enum class Mark { None, ByteOrder };

/// The lines an outline in notation stands for, indentation included.
QStringList OutlineLinesOf(const QString& notation, QChar indent = u'\t');

/// The text of an outline in notation, each line ended by CR LF.
std::u16string OutlineText(const QString& notation, char16_t indent = u'\t');

/// A master line list from notation.
zelm::OutlineLines ParseOutline(const QString& notation, char16_t indent = u'\t');

/// A line list back in notation (levels from the leading tabs and spaces).
QString RenderOutline(const zelm::OutlineLines& lines);

/// Every line exactly as it is, indentation included.
QStringList LinesOf(const zelm::OutlineLines& lines);

/// Lines as the bytes of an outline file: UTF-16LE, CR LF after every line.
QByteArray LinesBytes(const QStringList& lines, Mark mark = Mark::None);

/// An outline in notation as the bytes of an outline file, one tab per level:
/// without a mark, exactly what the writer produces.
QByteArray OutlineBytes(const QString& notation, Mark mark = Mark::None);

} // namespace support
