/*
 * Splits each UTF-16 unit into its low byte, then its high byte, so U+FEFF becomes FF FE.
 */
#include "Text.h"

namespace support {

QByteArray Le(std::u16string_view text)
{
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(text.size() * 2));
    for (const char16_t c : text) {
        bytes.append(static_cast<char>(c & 0xFF));
        bytes.append(static_cast<char>(c >> 8));
    }
    return bytes;
}

} // namespace support
