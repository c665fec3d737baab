#pragma once

// UTF-16 text and bytes in the forms the suites compare them in.

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>

namespace support {

/// UTF-16 units as a QString, unit for unit (unpaired surrogates kept).
inline QString Q(std::u16string_view text)
{
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

/// A QString as UTF-16 units, unit for unit.
inline std::u16string U(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
}

/// What an edit makes of a text, written out unit by unit as the reference
/// for the core's rule: each line break (CR LF counting once) and U+0000 a
/// space, then no leading tabs or spaces.
inline std::u16string EditedText(std::u16string_view text)
{
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue;
        out += text[i] == u'\r' || text[i] == u'\n' || text[i] == u'\0' ? u' ' : text[i];
    }
    while (!out.empty() && (out.front() == u' ' || out.front() == u'\t'))
        out.erase(0, 1);
    return out;
}

/// UTF-16 units as little-endian bytes.
QByteArray Le(std::u16string_view text);
inline QByteArray Le(const QString& text) { return Le(std::u16string_view(U(text))); }

/// Bytes from hex pairs; blanks between them are ignored.
inline QByteArray Hex(const char* pairs) { return QByteArray::fromHex(QByteArray(pairs)); }

/// The bytes as a view, for the core's decoders.
inline std::string_view View(const QByteArray& bytes)
{
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace support
