#pragma once

// A second, deliberately plain reading of the outline format and the rebuild,
// written from their definitions with none of the library's shortcuts: the
// text decoded unit by unit, the working copy a vector of strings that the
// prune pass erases from, the build pass walking up parent links. The fuzz
// target holds the library to it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace reference {

/// The lines of an outline file's bytes.
inline std::vector<std::u16string> Decode(const std::uint8_t* data, std::size_t size)
{
    std::size_t at = size >= 2 && data[0] == 0xFF && data[1] == 0xFE ? 2 : 0;
    std::u16string text;
    for (; at + 1 < size; at += 2)
        text += static_cast<char16_t>(data[at] | (data[at + 1] << 8));
    std::vector<std::u16string> lines;
    std::size_t p = 0;
    while (p < text.size() && text[p] != u'\0') {
        std::size_t q = p;
        while (q < text.size() && text[q] != u'\r' && text[q] != u'\n' && text[q] != u'\0')
            ++q;
        lines.push_back(text.substr(p, q - p));
        p = q;
        if (p < text.size() && text[p] == u'\r')
            ++p;
        if (p < text.size() && text[p] == u'\n')
            ++p;
    }
    return lines;
}

inline std::size_t LevelOf(const std::u16string& line)
{
    std::size_t level = 0;
    while (level < line.size() && (line[level] == u'\t' || line[level] == u' '))
        ++level;
    return level;
}

inline std::u16string Fold(std::u16string text)
{
    for (char16_t& c : text) {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 0x20);
    }
    return text;
}

/// A node in pre-order: its depth and its text.
using Node = std::pair<std::size_t, std::u16string>;

struct Rebuilt {
    std::vector<Node> nodes;     ///< what the tree holds afterwards, in pre-order
    bool failed = false;         ///< the level error was raised
    std::u16string message;      ///< its message
};

inline Rebuilt Rebuild(const std::vector<std::u16string>& source, const std::u16string& filterText)
{
    const std::u16string filter = Fold(filterText);
    std::vector<std::u16string> work = source;
    if (!filter.empty()) {
        long long previous = 0;
        bool pending = false;
        long long expected = 0;
        for (std::size_t i = work.size(); i-- > 0;) {
            const long long level = static_cast<long long>(LevelOf(work[i]));
            const std::u16string text = Fold(work[i].substr(static_cast<std::size_t>(level)));
            if (level >= previous) {
                if (!text.empty() && text.find(filter) != std::u16string::npos) {
                    pending = true;
                    expected = level - 1;
                } else {
                    work.erase(work.begin() + static_cast<std::ptrdiff_t>(i));
                }
            } else if (level == previous - 1) {
                if (pending && level == expected) {
                    --expected;
                    if (level == 0)
                        pending = false;
                } else {
                    work.erase(work.begin() + static_cast<std::ptrdiff_t>(i));
                }
            }
            previous = level;
        }
    }

    Rebuilt out;
    std::vector<long long> parent;
    std::vector<std::size_t> depth;
    const auto add = [&](long long p, const std::u16string& text) {
        parent.push_back(p);
        depth.push_back(p < 0 ? 0 : depth[static_cast<std::size_t>(p)] + 1);
        out.nodes.emplace_back(depth.back(), text);
    };
    for (const std::u16string& line : work) {
        const std::size_t level = LevelOf(line);
        const std::u16string text = line.substr(level);
        if (parent.empty()) {
            add(-1, text);
            continue;
        }
        const long long last = static_cast<long long>(parent.size()) - 1;
        const std::size_t m = depth.back();
        if (m == level) {
            add(parent.back(), text);
        } else if (m + 1 == level) {
            add(last, text);
        } else if (m + 1 < level) {
            out.failed = true;
            const std::string digits = std::to_string(level);
            out.message = u"Invalid level (" + std::u16string(digits.begin(), digits.end()) + u") for item \"" + text
                + u"\"";
            return out;
        } else {
            long long p = parent.back();
            while (depth[static_cast<std::size_t>(p)] > level)
                p = parent[static_cast<std::size_t>(p)];
            add(parent[static_cast<std::size_t>(p)], text);
        }
    }
    return out;
}

} // namespace reference
