#pragma once

#include <Zelm/OutlineCore/OutlineCoreExport.h>

#include <algorithm>
#include <cstddef>
#include <memory>

namespace zelm::parallel {

/// How many worker threads a loop may use here (1 on one core, or when the
/// caller limits oneTBB's parallelism).
ZELM_OUTLINECORE_PRIVATE_EXPORT std::size_t WorkerCount() noexcept;

/// How many chunks to cut `items` into: about four per worker so that an
/// uneven chunk does not hold up the others, but none smaller than
/// `minItems` (starting a task costs about a microsecond). Tests may force
/// a chunk size with ForceChunkItems.
ZELM_OUTLINECORE_PRIVATE_EXPORT std::size_t ChunkCount(std::size_t items, std::size_t minItems) noexcept;

/// Makes ChunkCount cut `items` into chunks of this many items (0: back to
/// the normal rule), so that tests can put chunk borders anywhere.
ZELM_OUTLINECORE_PRIVATE_EXPORT void ForceChunkItems(std::size_t items) noexcept;

/// While it lives, loops here use at most `workers` threads (tests run the
/// same rebuild on one thread and on many).
class ZELM_OUTLINECORE_PRIVATE_EXPORT WorkerLimit {
public:
    explicit WorkerLimit(std::size_t workers);
    ~WorkerLimit();
    WorkerLimit(const WorkerLimit&) = delete;
    WorkerLimit& operator=(const WorkerLimit&) = delete;

private:
    struct Control;
    std::unique_ptr<Control> control_;
};

/// Runs run(context, chunk) for every chunk in [0, chunks) on oneTBB's
/// workers; ForEachChunk's engine, kept out of line so that oneTBB's headers
/// stay in one file.
ZELM_OUTLINECORE_PRIVATE_EXPORT void RunChunks(std::size_t chunks, void (*run)(void*, std::size_t), void* context);

/// Runs body(chunk) for every chunk in [0, chunks) on oneTBB's workers and
/// returns when all have run. The calling thread takes part; one chunk runs
/// on the calling thread alone. oneTBB keeps its threads between calls, so
/// nothing is started per call.
template <typename Body>
void ForEachChunk(std::size_t chunks, const Body& body)
{
    if (chunks <= 1) {
        if (chunks == 1)
            body(std::size_t{0});
        return;
    }
    RunChunks(
        chunks, [](void* context, std::size_t chunk) { (*static_cast<const Body*>(context))(chunk); },
        const_cast<void*>(static_cast<const void*>(&body)));
}

/// The first item of a chunk when `items` are cut into `chunks` equal parts.
constexpr std::size_t ChunkBegin(std::size_t items, std::size_t chunks, std::size_t chunk) noexcept
{
    return chunk == chunks ? items : items / chunks * chunk + std::min(chunk, items % chunks);
}

} // namespace zelm::parallel
