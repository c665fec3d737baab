// UTF-8 text for the outline reader: the check that a file is UTF-8 rather
// than UTF-16, and the strict decoder. Written out rather than taken from
// the standard library, whose <codecvt> conversions are deprecated and not
// strict about surrogates on every implementation.
#include <Zelm/OutlineCore/Utf8Text.h>

#include <Zelm/OutlineCore/Exceptions.h>

#include <cstdint>
#include <memory>
#include <string>

namespace zelm {

namespace {

/// What the bytes at one place hold.
struct Sequence {
    enum Kind { Valid, Invalid, CutOff } kind;
    std::size_t length = 0;  ///< bytes of a valid sequence
    char32_t codePoint = 0;  ///< its code point
};

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

/// The sequence that starts at bytes[at], by the table of well-formed UTF-8
/// byte sequences: the second byte's range depends on the first, so that
/// overlong forms, surrogates and code points above U+10FFFF are refused.
Sequence SequenceAt(std::string_view bytes, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return {Sequence::Valid, 1, lead};
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return {Sequence::Invalid};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (at + i >= bytes.size())
            return {Sequence::CutOff};
        const unsigned char next = byte(i);
        if (i == 1 ? (next < low || next > high) : !IsContinuation(next))
            return {Sequence::Invalid};
        value = (value << 6) | (next & 0x3F);
    }
    return {Sequence::Valid, length, value};
}

/// A number in decimal digits, for a message.
std::u16string Digits(std::size_t number)
{
    std::u16string digits;
    for (char digit : std::to_string(number))
        digits += static_cast<char16_t>(digit);
    return digits;
}

constexpr std::string_view utf8Mark = "\xEF\xBB\xBF";

} // namespace

bool LooksLikeUtf8Text(std::string_view bytes, bool complete) noexcept
{
    if (bytes.empty())
        return false;
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        return false;
    for (std::size_t at = 0; at < bytes.size();) {
        if (bytes[at] == '\0')
            return false;
        const Sequence sequence = SequenceAt(bytes, at);
        if (sequence.kind == Sequence::CutOff)
            return !complete;
        if (sequence.kind == Sequence::Invalid)
            return false;
        at += sequence.length;
    }
    return true;
}

std::u16string DecodeUtf8Text(std::string_view bytes)
{
    std::u16string text;
    // Never more UTF-16 units than UTF-8 bytes.
    text.reserve(bytes.size());
    std::size_t at = bytes.starts_with(utf8Mark) ? utf8Mark.size() : 0;
    while (at < bytes.size()) {
        const Sequence sequence = SequenceAt(bytes, at);
        if (sequence.kind != Sequence::Valid)
            throw EFReadError(u"Invalid UTF-8 at byte " + Digits(at));
        const char32_t point = sequence.codePoint;
        if (point < 0x10000) {
            text += static_cast<char16_t>(point);
        } else {
            text += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
            text += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
        }
        at += sequence.length;
    }
    return text;
}

OutlineLines DecodeUtf8Outline(std::string_view bytes)
{
    const std::u16string text = DecodeUtf8Text(bytes);
    auto buffer = std::make_unique<char16_t[]>(text.size());
    text.copy(buffer.get(), text.size());
    return OutlineLines::FromText(std::move(buffer), text.size());
}

} // namespace zelm
