#pragma once
// Wine: the object and WinINet read endless header lines unseen; growth in memory bounds them.
//
// What the process holds, as a bound on what the system's HTTP code reads out
// of the caller's sight: Wine's request object and WinINet under Wine read
// header lines (the object also a body) without a limit and show nothing of
// them until they are whole, so a request is ended by the process's growth
// while it waits. Internal to the Windows backend.

#include <array>
#include <cstddef>

#include "platform/http_transfer.h"

namespace tavelloq::platform::windows::wine {

// The process's resident bytes (under Wine its resident set), 0 when unknown.
std::size_t ResidentBytes();

// How often a waiting request looks at the process.
inline constexpr auto MemoryLookPeriod = RequestWaitSlice / 2;
// A request is ended only while the growth goes on, look after look, for this
// many looks (0.2 s): what another thread takes at once (a server of the tests
// in the same process building a large page) does not end it.
inline constexpr int SustainedGrowthLooks = 8;
// A look finds the process growing when it holds more than this many looks
// before (0.1 s), not merely more than at the last look: a growing buffer is
// taken anew and the old one let go, so on a busy machine the process holds
// a little less at one look in three or four while it grows by megabytes a
// second. (Compared with the last look, endless header lines from the tests'
// server ran under WinINet for minutes unnoticed beside other test programs.)
// A single step up counts as growing for this many looks only, fewer than
// SustainedGrowthLooks.
inline constexpr int GrowthLagLooks = 4;
// Header lines never come to much: a request whose process grew past this
// before its final headers were in ends. (Endless lines grew Wine's object by
// 0.5-3 MiB a second from the tests' server, by 180 MiB a second from another.)
inline constexpr std::size_t HeaderGrowthCeiling = 16u << 20;

// The growth of the process since a request began, measured from the least it
// held meanwhile, so that what other threads let go does not hide what the
// request takes (another thread that takes as much meanwhile counts too).
class MemoryGrowthWatch {
  public:
    // From what the process holds now.
    void Start();
    // Looks once: the growth, once the process grew at SustainedGrowthLooks
    // looks in a row; 0 before that, or when the process cannot be measured.
    std::size_t SustainedGrowth();

  private:
    std::size_t least_ = 0;
    // What the process held at the last GrowthLagLooks looks, the oldest at `next_`.
    std::array<std::size_t, GrowthLagLooks> earlier_{};
    std::size_t next_ = 0;
    int risingLooks_ = 0;  // looks in a row that found it growing
};

}  // namespace tavelloq::platform::windows::wine
