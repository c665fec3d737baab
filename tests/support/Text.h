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
