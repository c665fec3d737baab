#pragma once

#include <functional>

namespace quorvel::bench {

/// The main function of a benchmark program that shows widgets: the
/// offscreen platform unless QT_QPA_PLATFORM names another, the platform's
/// note on every shown window dropped, the application object, then
/// registerAll(), the benchmarks run, and dropWidgets() before the
/// application object goes.
int RunWidgetBenchmarks(int argc, char** argv, const std::function<void()>& registerAll,
                        const std::function<void()>& dropWidgets);

/// Runs every pending event, deferred deletions included: between timed steps.
void SettleEvents();

} // namespace quorvel::bench
