/*
 * Converts text between UTF-8, UTF-16 and Latin-1, and builds the UTF-16 pieces of messages from
 * paths, formats and system errors. Both Unicode converters decode one code point at a time and
 * pass it to an append helper that encodes it; malformed input becomes U+FFFD instead of stopping
 * the conversion. The path and error functions rest on Utf8ToUtf16, so odd bytes in a file name
 * still give a usable message.
 */
#include "TextConversion.h"


namespace zelm {

namespace {

// Expects a code point up to 0x10FFFF and does not check it; the callers replace lone surrogates
// beforehand. U+20AC takes the three-byte branch and gives E2 82 AC.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void appendUtf16(std::u16string& out, char32_t c)
{
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        // What is left fits 20 bits, ten for each surrogate: U+1F600 leaves 0xF600, which gives
        // D83D and DE00.
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

} // namespace

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    // Only a starting size: one UTF-16 unit can need three bytes.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            appendUtf8(out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The number of continuation bytes the lead byte announces, or -1 where it cannot start a
        // sequence.
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
        char32_t c = extra == 0 ? lead : extra == 1 ? (lead & 0x1F) : extra == 2 ? (lead & 0x0F) : (lead & 0x07);
        // Tests that the last announced byte lies inside the text, so the loop below cannot read
        // past a sequence cut off at the end.
        bool valid = extra >= 0 && i + extra < text.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // The least code point that needs each length. C0 80 decodes to 0, below 0x80, and is
        // refused as an overlong form.
        static constexpr char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        if (valid && (c < smallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)))
            valid = false;
        if (!valid) {
            out += u'\uFFFD';
            // Steps over one byte only, so a valid character after a broken sequence is kept: E2
            // 82 41 gives U+FFFD twice, then "A".
            ++i;
        } else {
            appendUtf16(out, c);
            i += extra + 1;
        }
    }
    return out;
}

std::u16string Latin1ToUtf16(std::string_view text)
{
    std::u16string out(text.size(), u'\0');
    // Without the cast a signed char would be sign-extended, turning E9 into U+FFE9.
    for (std::size_t i = 0; i < text.size(); ++i)
        out[i] = static_cast<unsigned char>(text[i]);
    return out;
}

std::u16string PathToUtf16(const std::filesystem::path& path)
{
#ifdef _WIN32
    return std::u16string(path.native().begin(), path.native().end());
#else
    return Utf8ToUtf16(path.native());
#endif
}

std::u16string MessagePath(const std::filesystem::path& path)
{
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    // absolute() gives an empty path on failure; the path as given then serves instead.
    return PathToUtf16((absolute.empty() ? path : absolute).lexically_normal());
}

std::u16string FormatMessage(std::u16string_view format,
                             std::initializer_list<std::u16string_view> arguments)
{
    std::u16string out;
    auto next = arguments.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        // Inserted text is not scanned again, so a "%s" inside a file name stays as it is. Once
        // the arguments run out, further "%s" are copied literally.
        if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u's' && next != arguments.end()) {
            out += *next++;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

std::u16string SystemErrorText(int errorNumber)
{
    return SystemErrorText(std::error_code(errorNumber, std::generic_category()));
}

std::u16string SystemErrorText(const std::error_code& error)
{
    std::u16string text = Utf8ToUtf16(error.message());
    // Loops so that a mixed ending such as a full stop followed by a line break goes completely.
    while (!text.empty() && (text.back() <= u' ' || text.back() == u'.'))
        text.pop_back();
    return text;
}

} // namespace zelm
