/*
 * Keeps the outcomes of earlier filters with a list of lines, so that a longer filter can start
 * from the matches of a shorter one. A lease takes the list's cache out under the mutex, works on
 * it unlocked and puts it back when it ends. A caller looks for the same text first, then for the
 * narrowest text inside it, and claims a slot for the new result. The per-line letter sets lie
 * beside the cache, made once and shared by all leases.
 */
#include "NarrowingCache.h"

#include "CaseSets.h"

#include <algorithm>

namespace zelm {

const NarrowingCache::Filter* NarrowingCache::Find(std::u16string_view folded) noexcept
{
    for (Filter& filter : filters_) {
        if (filter.Valid && filter.Text == folded) {
            touch(filter);
            return &filter;
        }
    }
    return nullptr;
}

// A line that contains the new filter contains each part of it, so the matches of a part miss
// none. With "li" at 900 matches and "ib" at 40, "lib" starts from "ib".
const NarrowingCache::Filter* NarrowingCache::Narrowest(std::u16string_view folded) noexcept
{
    Filter* best = nullptr;
    for (Filter& filter : filters_) {
        if (filter.Valid && folded.find(filter.Text) != std::u16string_view::npos
            && (best == nullptr || filter.Matches < best->Matches))
            best = &filter;
    }
    if (best != nullptr)
        touch(*best);
    return best;
}

// The slot comes back invalid, so lookups pass over it until the caller marks it valid. Bits keeps
// its old content and capacity. There must be a slot besides `keep`.
NarrowingCache::Filter& NarrowingCache::Claim(const Filter* keep) noexcept
{
    Filter* slot = nullptr;
    for (Filter& filter : filters_) {
        if (&filter == keep)
            continue;
        if (!filter.Valid) {
            slot = &filter;
            break;
        }
        if (slot == nullptr || filter.LastUse < slot->LastUse)
            slot = &filter;
    }
    slot->Valid = false;
    slot->Text.clear();
    slot->Matches = 0;
    touch(*slot);
    return *slot;
}

std::size_t NarrowingCache::MemoryUsage() const noexcept
{
    std::size_t bytes = 0;
    for (const Filter& filter : filters_)
        bytes += filter.Bits.capacity() * sizeof(std::uint64_t) + filter.Text.capacity() * sizeof(char16_t);
    return bytes;
}

NarrowingCacheLease::NarrowingCacheLease(const OutlineLines& lines) : holder_(lines.narrowing_.get())
{
    if (holder_ != nullptr) {
        const std::lock_guard lock(holder_->Mutex);
        cache_ = std::move(holder_->Cache);
    }
    // Another lease may hold the cache; this one then starts empty rather than wait.
    if (!cache_)
        cache_ = std::make_unique<NarrowingCache>();
}

NarrowingCacheLease::~NarrowingCacheLease()
{
    if (holder_ == nullptr)
        return;
    const std::lock_guard lock(holder_->Mutex);
    // Of overlapping leases the first to end leaves its cache; a later one's is freed with it.
    if (!holder_->Cache)
        holder_->Cache = std::move(cache_);
}

std::size_t NarrowingCacheLease::MemoryUsage(const OutlineLines& lines)
{
    OutlineLines::NarrowingHolder* const holder = lines.narrowing_.get();
    if (holder == nullptr)
        return 0;
    const std::size_t capitals = holder->CaseSets.Bytes.load() + holder->SmallSets.Bytes.load();
    const std::lock_guard lock(holder->Mutex);
    return capitals + (holder->Cache ? holder->Cache->MemoryUsage() : 0);
}

const std::uint32_t*
NarrowingCacheLease::lineSets(const OutlineLines& lines,
                              OutlineLines::NarrowingHolder::LineSets OutlineLines::NarrowingHolder::*which,
                              std::unique_ptr<std::uint32_t[]> (*make)(const OutlineLines&))
{
    OutlineLines::NarrowingHolder* const holder = lines.narrowing_.get();
    if (holder == nullptr)
        return nullptr;
    OutlineLines::NarrowingHolder::LineSets& sets = holder->*which;
    // Concurrent callers wait here for the one that makes the sets; if that throws, the next call
    // tries again.
    std::call_once(sets.Made, [&] {
        sets.Sets = make(lines);
        sets.Bytes = lines.Count() * sizeof(std::uint32_t);
    });
    return sets.Sets.get();
}

const std::uint32_t* NarrowingCacheLease::CaseSets(const OutlineLines& lines)
{
    return lineSets(lines, &OutlineLines::NarrowingHolder::CaseSets, &MakeCaseSets);
}

const std::uint32_t* NarrowingCacheLease::SmallLetterSets(const OutlineLines& lines)
{
    return lineSets(lines, &OutlineLines::NarrowingHolder::SmallSets, &MakeSmallLetterSets);
}

void NarrowingCacheLease::Drop(const OutlineLines& lines)
{
    if (OutlineLines::NarrowingHolder* const holder = lines.narrowing_.get()) {
        const std::lock_guard lock(holder->Mutex);
        // The letter sets stay: their once-flag would not let them be made again.
        holder->Cache.reset();
    }
}

} // namespace zelm
