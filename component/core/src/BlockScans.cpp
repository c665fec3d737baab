/*
 * Finds hits and line ends in UTF-16 text, and closes lines from the resulting bits, through loops
 * chosen at run time. The loop bodies come from .inc files included once in each namespace, so the
 * same source is built over SSE2's and AVX2's own Blocks, and over a portable and a BMI2 Gather.
 * The exported functions at the end only dispatch: each reads one flag and passes its arguments
 * on. Those flags are set from the processor's features at load, and UseNarrowest can change them
 * later.
 */
#include "BlockScans.h"

#include <atomic>
#include <bit>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

// AVX2's loops are compiled for AVX2 and BMI2 alone and run only where the
// processor has both; the rest of the library keeps to the baseline
// instruction set.
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define ZELM_BLOCK_SCANS_AVX2 1
#endif

namespace zelm::block_scans {

namespace {

namespace portable {

// Packs the bits of value that mask selects into the low end of the result, in order. With value
// 0b1010 and mask 0b1100, bit 2 gives 0 and bit 3 gives 1, so the result is 0b10.
std::uint64_t Gather(std::uint64_t value, std::uint64_t mask) noexcept
{
    std::uint64_t gathered = 0;
    // Each pass clears mask's lowest set bit, so the loop runs once per selected bit, and
    // countr_zero never sees a zero mask.
    for (std::size_t bit = 0; mask != 0; mask &= mask - 1, ++bit)
        gathered |= ((value >> std::countr_zero(mask)) & 1) << bit;
    return gathered;
}

#include "LineCloseKernel.inc"

} // namespace portable

#if defined(__SSE2__)
namespace sse2 {

// The operations the included kernels are built on; the AVX2 struct has to offer the same names
// with the same meaning.
struct Blocks {
    using Block = __m128i;
    static constexpr std::size_t Units = 8;
    // An unaligned load, so any position will do, but all eight units from it must be readable.
    static Block Load(const char16_t* at) noexcept { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
    static Block Splat(char16_t unit) noexcept { return _mm_set1_epi16(static_cast<short>(unit)); }
    static Block Or(Block a, Block b) noexcept { return _mm_or_si128(a, b); }
    static Block And(Block a, Block b) noexcept { return _mm_and_si128(a, b); }
    // The operand order matters: a is the one complemented, giving ~a & b.
    static Block AndNot(Block a, Block b) noexcept { return _mm_andnot_si128(a, b); }
    static Block Eq(Block a, Block b) noexcept { return _mm_cmpeq_epi16(a, b); }
    // Gives one bit per byte, hence two per unit: a match in unit 3 sets bits 6 and 7, so a bit
    // index must be halved to get a unit.
    static unsigned Mask(Block hits) noexcept { return static_cast<unsigned>(_mm_movemask_epi8(hits)); }
    // Gives one bit per unit, low's in bits 0 to 7 and high's in 8 to 15. The signed saturating
    // pack keeps a lane of all ones (-1) as 0xFF and zero as 0, so both inputs must be comparison
    // results.
    static unsigned PackedMask(Block low, Block high) noexcept
    {
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
    }
};

#include "BlockScanKernels.inc"

} // namespace sse2
#endif

#if defined(ZELM_BLOCK_SCANS_AVX2)
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,bmi2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,bmi2")
#endif
namespace avx2 {

// Compiled for AVX2 and BMI2, so it may be reached only behind a flag that implies hasAvx2.
struct Blocks {
    using Block = __m256i;
    static constexpr std::size_t Units = 16;
    static Block Load(const char16_t* at) noexcept
    {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    }
    static Block Splat(char16_t unit) noexcept { return _mm256_set1_epi16(static_cast<short>(unit)); }
    static Block Or(Block a, Block b) noexcept { return _mm256_or_si256(a, b); }
    static Block And(Block a, Block b) noexcept { return _mm256_and_si256(a, b); }
    static Block AndNot(Block a, Block b) noexcept { return _mm256_andnot_si256(a, b); }
    static Block Eq(Block a, Block b) noexcept { return _mm256_cmpeq_epi16(a, b); }
    static unsigned Mask(Block hits) noexcept { return static_cast<unsigned>(_mm256_movemask_epi8(hits)); }
    // A match in low's unit 8 leaves the pack at byte 16; 0xD8 takes the quarters in the order 0,
    // 2, 1, 3, which moves it to byte 8, and so to bit 8.
    static unsigned PackedMask(Block low, Block high) noexcept
    {
        // The pack interleaves the halves of its two blocks; the permute
        // puts low's sixteen lanes before high's.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi16(low, high), 0xD8);
        return static_cast<unsigned>(_mm256_movemask_epi8(packed));
    }
};

#include "BlockScanKernels.inc"

/// BMI2's gather, one instruction (all processors with AVX2 have BMI2).
std::uint64_t Gather(std::uint64_t value, std::uint64_t mask) noexcept
{
    return _pext_u64(value, mask);
}

#include "LineCloseKernel.inc"

} // namespace avx2
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

bool processorHasAvx2() noexcept
{
    // Needed because this runs during static initialisation, when the compiler runtime may not
    // have filled in its processor data yet.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
}

/// AMD's processors before Zen 3 have BMI2's gather, but in microcode, taking
/// up to hundreds of cycles a word: the portable loop is faster there.
bool processorGathersFast() noexcept
{
    return !__builtin_cpu_is("znver1") && !__builtin_cpu_is("znver2");
}

// These four must stay in this order: gathersFast reads hasAvx2 and relies on the
// __builtin_cpu_init call made for it.
const bool hasAvx2 = processorHasAvx2();
const bool gathersFast = hasAvx2 && processorGathersFast();
// Zero until its initialiser runs, so a scan called from an earlier static initialiser takes the
// baseline loops. Relaxed access is enough, since the flag publishes no other data.
std::atomic<bool> useAvx2{hasAvx2};
std::atomic<bool> useGather{gathersFast};
#endif

} // namespace

template <std::size_t N>
Stop FindFirst(const char16_t* text, std::size_t at, std::size_t to, std::size_t readable,
               const UnitTests<N>& first) noexcept
{
#if defined(ZELM_BLOCK_SCANS_AVX2)
    if (useAvx2.load(std::memory_order_relaxed))
        return avx2::FindFirst(text, at, to, readable, first);
#endif
#if defined(__SSE2__)
    return sse2::FindFirst(text, at, to, readable, first);
#else
    (void)text, (void)to, (void)readable, (void)first;
    // Reports that nothing was scanned, which leaves every position from at on to the caller.
    return {at, false};
#endif
}

template <std::size_t N>
Stop FindBothEnds(const char16_t* text, std::size_t at, std::size_t to, std::size_t readable, std::size_t span,
                  const UnitTests<N>& first, const UnitTests<N>& last) noexcept
{
#if defined(ZELM_BLOCK_SCANS_AVX2)
    if (useAvx2.load(std::memory_order_relaxed))
        return avx2::FindBothEnds(text, at, to, readable, span, first, last);
#endif
#if defined(__SSE2__)
    return sse2::FindBothEnds(text, at, to, readable, span, first, last);
#else
    (void)text, (void)to, (void)readable, (void)span, (void)first, (void)last;
    return {at, false};
#endif
}

template <std::size_t N>
std::size_t MarkHitAndEndWords(const char16_t* text, std::size_t at, std::size_t words, std::size_t readable,
                               const HitTests<N>& tests, std::uint64_t* hitTile, std::uint64_t* endTile) noexcept
{
#if defined(ZELM_BLOCK_SCANS_AVX2)
    if (useAvx2.load(std::memory_order_relaxed))
        return avx2::MarkHitAndEndWords(text, at, words, readable, tests, hitTile, endTile);
#endif
#if defined(__SSE2__)
    return sse2::MarkHitAndEndWords(text, at, words, readable, tests, hitTile, endTile);
#else
    (void)text, (void)at, (void)words, (void)readable, (void)tests, (void)hitTile, (void)endTile;
    // No words were written, so the caller must not read the tiles.
    return 0;
#endif
}

void CloseLines(const std::uint64_t* hits, const std::uint64_t* ends, std::size_t words,
                LineBitsWriter& lines) noexcept
{
#if defined(ZELM_BLOCK_SCANS_AVX2)
    // A flag apart from useAvx2: a znver2 processor scans with AVX2 yet closes lines with the
    // portable loop.
    if (useGather.load(std::memory_order_relaxed))
        return avx2::CloseLines(hits, ends, words, lines);
#endif
    portable::CloseLines(hits, ends, words, lines);
}

// One, two or four tests per unit: the widths the matcher uses.
#define ZELM_BLOCK_SCANS_FOR(N)                                                                                       \
    template Stop FindFirst<N>(const char16_t*, std::size_t, std::size_t, std::size_t, const UnitTests<N>&) noexcept; \
    template Stop FindBothEnds<N>(const char16_t*, std::size_t, std::size_t, std::size_t, std::size_t,                \
                                  const UnitTests<N>&, const UnitTests<N>&) noexcept;                                 \
    template std::size_t MarkHitAndEndWords<N>(const char16_t*, std::size_t, std::size_t, std::size_t,               \
                                               const HitTests<N>&, std::uint64_t*, std::uint64_t*) noexcept;
// The template bodies are visible only here, so another N used elsewhere would fail to link until
// it is added to this list.
ZELM_BLOCK_SCANS_FOR(1)
ZELM_BLOCK_SCANS_FOR(2)
ZELM_BLOCK_SCANS_FOR(4)
#undef ZELM_BLOCK_SCANS_FOR

const char* InstructionSet() noexcept
{
#if defined(ZELM_BLOCK_SCANS_AVX2)
    if (useAvx2.load(std::memory_order_relaxed))
        return "avx2";
#endif
#if defined(__SSE2__)
    return "sse2";
#else
    return "none";
#endif
}

void UseNarrowest(bool narrowest) noexcept
{
#if defined(ZELM_BLOCK_SCANS_AVX2)
    // Combining with hasAvx2 means that passing false cannot switch on loops the processor lacks.
    // Each dispatcher reads just one of the two flags, so none depends on both stores being seen
    // together.
    useAvx2.store(hasAvx2 && !narrowest, std::memory_order_relaxed);
    useGather.store(gathersFast && !narrowest, std::memory_order_relaxed);
#else
    (void)narrowest;
#endif
}

} // namespace zelm::block_scans
