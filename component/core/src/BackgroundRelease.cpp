#include <Zelm/OutlineCore/BackgroundRelease.h>

#include <memory>
#include <thread>
#include <utility>

namespace zelm {

void ReleaseInBackground(OutlineLines&& lines) noexcept
{
    // Unmapping the text and the line words of 10^7 lines took 30 to 50 ms
    // of a reload. A thread of its own for each release, left to run: it
    // holds nothing shared, so a process that exits or forks meanwhile
    // needs no care; starting it costs tens of microseconds.
    try {
        auto held = std::make_unique<OutlineLines>(std::move(lines));
        std::thread([held = std::move(held)]() mutable { held.reset(); }).detach();
    } catch (...) {
        // No memory or no thread: whatever was moved is freed on the way out.
    }
    lines.Clear();
}

} // namespace zelm
