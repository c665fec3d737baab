#pragma once

#include <Zelm/OutlineCore/OutlineCoreExport.h>

#include "CaseModeFolding.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace zelm::block_scans {

// The vector loops of the matcher's scans over the text, many code units a
// step: made for SSE2 (eight units a step) and, on x86 where the compiler can
// make it, for AVX2 (sixteen), and the widest the processor runs chosen once,
// when the library is loaded. Each stops where its blocks would read past the
// readable text; the matcher tests the few positions left one by one. The
// close of lines from a tile's bits, likewise, uses BMI2's gather where the
// processor has it, fast.

/// The units that stand for one unit of the filter, as N tests (the
/// alternatives, the last repeated to fill N).
template <std::size_t N>
struct UnitTests {
    char16_t Units[N];
    char16_t Masks[N];

    explicit UnitTests(const UnitAlternatives& alternatives) noexcept
    {
        for (std::size_t i = 0; i < N; ++i) {
            const std::size_t from = std::min(i, alternatives.Count - 1);
            Units[i] = alternatives.Units[from];
            Masks[i] = alternatives.Masks[from];
        }
    }

    bool Contains(char16_t c) const noexcept
    {
        bool found = static_cast<char16_t>(c | Masks[0]) == Units[0];
        for (std::size_t i = 1; i < N; ++i)
            found |= static_cast<char16_t>(c | Masks[i]) == Units[i];
        return found;
    }
};

/// Where a scan stopped: at a hit, or where its blocks ran out (At may then
/// lie at or past the end asked for).
struct Stop {
    std::size_t At = 0;
    bool Hit = false;
};

/// The first position p in [at, to) whose unit `first` holds, found in whole
/// blocks read below `readable`.
template <std::size_t N>
ZELM_OUTLINECORE_PRIVATE_EXPORT Stop FindFirst(const char16_t* text, std::size_t at, std::size_t to,
                                               std::size_t readable, const UnitTests<N>& first) noexcept;

/// The first position p in [at, to) whose unit `first` holds and whose unit
/// at p + span `last` holds, found in whole blocks read below `readable`.
template <std::size_t N>
ZELM_OUTLINECORE_PRIVATE_EXPORT Stop FindBothEnds(const char16_t* text, std::size_t at, std::size_t to,
                                                  std::size_t readable, std::size_t span, const UnitTests<N>& first,
                                                  const UnitTests<N>& last) noexcept;

/// The tests of a filter's first, second and last units at once.
template <std::size_t N>
struct HitTests {
    UnitTests<N> First;
    UnitTests<N> Second;
    UnitTests<N> Last;
    std::size_t Span;   // from the first unit to the last
    bool UseSecond;     // three units or more
};

/// Writes words of 64 bits for the positions from `at` on, for as many of
/// `words` as can be read below `readable`, and returns how many: into
/// `hitTile`, bit b of word w set when position at + 64 w + b is a hit of all
/// three tests; into `endTile`, when that position is the last unit of a
/// line end (an LF, or a CR that no LF follows).
template <std::size_t N>
ZELM_OUTLINECORE_PRIVATE_EXPORT std::size_t MarkHitAndEndWords(const char16_t* text, std::size_t at,
                                                               std::size_t words, std::size_t readable,
                                                               const HitTests<N>& tests, std::uint64_t* hitTile,
                                                               std::uint64_t* endTile) noexcept;

/// Writes one bit a line into an array of bits, line after line as their
/// line ends are read (ORed into the array's words).
struct LineBitsWriter {
    std::uint64_t* Bits = nullptr;
    std::size_t Next = 0;       // the bit of the line being read
    std::uint64_t Pending = 0;  // bits of word Next / 64 not yet written
    std::uint64_t Carry = 0;    // 1 when the line being read holds a hit so far

    /// Closes the line being read, which no line end closes, and writes
    /// the bits still pending.
    void Finish() noexcept
    {
        Bits[Next / 64] |= Pending | (Carry << (Next % 64));
        ++Next;
        Pending = 0;
        Carry = 0;
    }
};

/// Closes the lines whose line ends `words` words of a tile hold (as
/// MarkHitAndEndWords makes them, the positions past the text cleared): for
/// each in turn one bit, set when a hit lies between its line end and the
/// line end before; a line the tile's end cuts is carried to the next call.
ZELM_OUTLINECORE_PRIVATE_EXPORT void CloseLines(const std::uint64_t* hits, const std::uint64_t* ends,
                                                std::size_t words, LineBitsWriter& lines) noexcept;

/// The vector loops in use: "avx2", "sse2", or "none" (the matcher tests
/// every position alone).
ZELM_OUTLINECORE_PRIVATE_EXPORT const char* InstructionSet() noexcept;

/// For tests: with `narrowest`, the narrowest loops are used from now on,
/// so that a machine that has the widest also checks the others; without,
/// the widest the processor runs again.
ZELM_OUTLINECORE_PRIVATE_EXPORT void UseNarrowest(bool narrowest) noexcept;

} // namespace zelm::block_scans
