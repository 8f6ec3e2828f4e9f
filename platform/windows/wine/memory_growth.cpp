// Wine: the object and WinINet read endless header lines unseen; growth in memory bounds them.

#include "platform/windows/wine/memory_growth.h"

#include <windows.h>

#include <psapi.h>

#include <algorithm>

namespace tavelloq::platform::windows::wine {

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
    earlier_.fill(least_);
    next_ = 0;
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
    risingLooks_ = resident > earlier_[next_] ? risingLooks_ + 1 : 0;
    earlier_[next_] = resident;
    next_ = (next_ + 1) % earlier_.size();
    return risingLooks_ < SustainedGrowthLooks ? 0 : resident - least_;
}

}  // namespace tavelloq::platform::windows::wine
