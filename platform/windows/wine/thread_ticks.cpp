// Wine: the request object has no events; a timer looks at it while WaitForResponse waits.

#include "platform/windows/wine/thread_ticks.h"

#include <utility>

namespace tavelloq::platform::windows::wine {
namespace {

// The thread's live instances, innermost first (linked through outer_).
thread_local ScopedThreadTicks* innermost = nullptr;

}  // namespace

ScopedThreadTicks::ScopedThreadTicks(std::chrono::milliseconds period, std::function<void()> tick)
    : tick_(std::move(tick)), outer_(innermost) {
    innermost = this;
    // A thread timer with a callback: its WM_TIMER reaches OnTimer through
    // whichever message loop the thread runs, no window needed.
    timer_ = SetTimer(nullptr, 0, static_cast<UINT>(period.count()), &ScopedThreadTicks::OnTimer);
}

ScopedThreadTicks::~ScopedThreadTicks() {
    Stop();
    innermost = outer_;
}

void ScopedThreadTicks::Stop() {
    if (timer_ != 0) {
        KillTimer(nullptr, timer_);
        timer_ = 0;
    }
}

void CALLBACK ScopedThreadTicks::OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
    // A WM_TIMER posted before its timer was killed may still arrive: only a
    // live instance of this thread answers.
    for (ScopedThreadTicks* ticks = innermost; ticks != nullptr; ticks = ticks->outer_) {
        if (ticks->timer_ != id) {
            continue;
        }
        if (ticks->ticking_ || !ticks->tick_) {
            return;
        }
        ticks->ticking_ = true;
        try {
            ticks->tick_();
        } catch (...) {  // must not unwind through the system's message dispatch
        }
        ticks->ticking_ = false;
        return;
    }
}

}  // namespace tavelloq::platform::windows::wine
