#pragma once

// The outlines the separate saver writes, formed the same way by the suites
// that check what it left: count lines, levels cycling 0..5, each line's
// text the word and its number.

#include <cstddef>
#include <string>

namespace savertext {

inline std::u16string Generated(std::size_t count, const std::string& word)
{
    std::u16string text;
    text.reserve(count * (word.size() + 12));
    for (std::size_t i = 0; i < count; ++i) {
        text.append(i % 6, u'\t');
        for (const char c : word + " " + std::to_string(i))
            text += static_cast<char16_t>(static_cast<unsigned char>(c));
        text += u"\r\n";
    }
    return text;
}

} // namespace savertext
