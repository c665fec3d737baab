/*
 * Decides how many pieces a loop is cut into and runs them on oneTBB. ChunkCount rests on
 * WorkerCount, so its answer follows both the current arena and a live WorkerLimit; RunChunks then
 * takes that count as given. The forced chunk size is shared by the whole process and overrides
 * the worker rule, even with one worker.
 */
#include "ParallelLoops.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_arena.h>

#include <atomic>

namespace zelm::parallel {

namespace {

std::atomic<std::size_t> forcedChunkItems{0};

} // namespace

std::size_t WorkerCount() noexcept
{
    const auto arena = static_cast<std::size_t>(oneapi::tbb::this_task_arena::max_concurrency());
    const auto allowed = oneapi::tbb::global_control::active_value(oneapi::tbb::global_control::max_allowed_parallelism);
    return std::max<std::size_t>(1, std::min(arena, allowed));
}

std::size_t ChunkCount(std::size_t items, std::size_t minItems) noexcept
{
    if (items == 0)
        return 0;
    // Rounds up so that the last, shorter chunk is counted: 10 items forced to 4 give 13 / 4 = 3
    // chunks.
    if (const std::size_t forced = forcedChunkItems.load(std::memory_order_relaxed); forced != 0)
        return (items + forced - 1) / forced;
    const std::size_t workers = WorkerCount();
    if (workers == 1)
        return 1;
    // With 8 workers, 10000 items and minItems 1000 this gives min(10, 32) = 10 chunks. The inner
    // max keeps a minItems of 0 from dividing by zero.
    const std::size_t bySize = std::max<std::size_t>(1, items / std::max<std::size_t>(1, minItems));
    return std::min(bySize, workers * 4);
}

struct WorkerLimit::Control {
    explicit Control(std::size_t workers)
        : limit(oneapi::tbb::global_control::max_allowed_parallelism, std::max<std::size_t>(1, workers))
    {
    }
    oneapi::tbb::global_control limit;
};

WorkerLimit::WorkerLimit(std::size_t workers) : control_(std::make_unique<Control>(workers)) {}

void RunChunks(std::size_t chunks, void (*run)(void*, std::size_t), void* context)
{
    // Grain size 1 with simple_partitioner splits down to single chunks, so oneTBB does not merge
    // what ChunkCount separated.
    oneapi::tbb::parallel_for(
        oneapi::tbb::blocked_range<std::size_t>(0, chunks, 1),
        [&](const oneapi::tbb::blocked_range<std::size_t>& range) {
            for (std::size_t chunk = range.begin(); chunk != range.end(); ++chunk)
                run(context, chunk);
        },
        oneapi::tbb::simple_partitioner());
}

WorkerLimit::~WorkerLimit() = default;

void ForceChunkItems(std::size_t items) noexcept
{
    forcedChunkItems.store(items, std::memory_order_relaxed);
}

} // namespace zelm::parallel
