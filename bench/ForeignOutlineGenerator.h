#pragma once

// A deterministic generator of non-English outlines for the case mode
// benchmark: German and Russian notes, with some Greek and Turkish, in the
// shape of GenerateOutlineBytes' outlines (one tab per level, 2 to 20
// children a parent, levels up to MaxLevel). The same line count and seed
// always give the same text: the only source of randomness is std::mt19937.

#include "OutlineGenerator.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel::bench {

/// The rare word put into about 1 % of the leaf lines (never in the word
/// list; sometimes capitalised or all in capitals, so that matching it in
/// every case needs Unicode's folding).
inline constexpr std::u16string_view ForeignMarkerWord = u"зельмоведение";

/// The text of a well-formed outline of exactly `lines` lines, CR LF after
/// every line, no byte-order mark. Item texts are 1 to 4 words, a first word
/// capitalised now and then (German nouns always), one word in twenty in
/// capitals.
std::u16string GenerateForeignOutlineText(std::size_t lines, std::uint32_t seed = DefaultSeed);

} // namespace quorvel::bench
