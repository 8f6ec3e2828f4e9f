#pragma once
// Wine: the object and WinINet read endless header lines unseen; growth in memory bounds them.
//
// Wine's request object and WinINet under Wine read header lines (the object
// also a body) without a limit and show nothing of them until they are whole,
// so a request that waits for them is ended by the growth of the process. So
// that one request's watch cannot fire on what the others take, each request
// tells what it takes in and sends (RequestIntake), and a watch leaves out what
// the requests of the process took in, sent or the others were about to take
// since it began. Internal to the Windows backend.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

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
// taken anew and the old one let go, so a busy process holds a little less at
// some looks while it grows. A single step up counts as growing for this many
// looks only, fewer than SustainedGrowthLooks.
inline constexpr int GrowthLagLooks = 4;
// Header lines never come to much: a request whose own growth passes this
// before its final headers are in ends.
inline constexpr std::size_t HeaderGrowthCeiling = 16u << 20;

// One request's part in what the requests of the process take in. Its bytes
// stay counted after it has gone (the caller holds its body); what it still
// expected is withdrawn.
class RequestIntake {
  public:
    RequestIntake() = default;
    ~RequestIntake();
    RequestIntake(const RequestIntake&) = delete;
    RequestIntake& operator=(const RequestIntake&) = delete;

    // Bytes of the response that reached the request, or of a body it sends.
    void Took(std::uint64_t bytes);
    // The most the system reads for the request out of sight from now on (a
    // body whose length its headers announced); replaces the earlier value.
    void Expect(std::uint64_t bytes);

  private:
    friend class MemoryGrowthWatch;
    std::atomic<std::uint64_t> expected_{0};
};

// The growth of the process since a request began, measured from the least it
// held meanwhile (so that what other threads let go does not hide what the
// request takes), less what the requests took in or sent and the others
// expected meanwhile.
class MemoryGrowthWatch {
  public:
    // From what the process holds now; `own` (if any) is the watched request's
    // part, which is not the others'.
    void Start(const RequestIntake* own = nullptr);
    // Looks once: the growth, once the process grew at SustainedGrowthLooks
    // looks in a row; 0 before that, or when the process cannot be measured.
    std::size_t SustainedGrowth();

  private:
    std::uint64_t OthersExpect() const;

    const RequestIntake* own_ = nullptr;
    std::size_t least_ = 0;
    std::uint64_t tookAtStart_ = 0;
    std::uint64_t othersExpectedMost_ = 0;
    // What the process held at the last GrowthLagLooks looks, the oldest at `next_`.
    std::array<std::size_t, GrowthLagLooks> earlier_{};
    std::size_t next_ = 0;
    int risingLooks_ = 0;  // looks in a row that found it growing
};

}  // namespace tavelloq::platform::windows::wine
