/*
 * Measures how far the process's working set has risen above its lowest reading; Start takes the
 * first reading, and each SustainedGrowth call takes one more and reports the rise only after
 * enough increases in a row.
 */
#include "platform/windows/memory_growth.h"

#include <windows.h>

#include <psapi.h>

#include <algorithm>

namespace tavelloq::platform::windows {

std::size_t ResidentBytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
        return 0;
    }
    return counters.WorkingSetSize;
}

void MemoryGrowthWatch::Start() {
    least_ = ResidentBytes();
    lastGrown_ = 0;
    risingLooks_ = 0;
}

std::size_t MemoryGrowthWatch::SustainedGrowth() {
    if (least_ == 0) {
        return 0;
    }
    const std::size_t resident = ResidentBytes();
    if (resident == 0) {
        return 0;
    }
    least_ = std::min(least_, resident);
    const std::size_t grown = resident - least_;
    // A rise that merely repeats also resets the count: 5, 8, 8 counts 1, 2, 0.
    risingLooks_ = grown > lastGrown_ ? risingLooks_ + 1 : 0;
    lastGrown_ = grown;
    return risingLooks_ < SustainedGrowthLooks ? 0 : grown;
}

}  // namespace tavelloq::platform::windows
