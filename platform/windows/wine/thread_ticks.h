#pragma once
// Wine: the request object has no events; a timer looks at it while WaitForResponse waits.
//
// A callback on this thread at a steady pace while the thread dispatches its
// messages, as the system's own waits that pump messages do (the request
// object's WaitForResponse among them). Internal to the Windows backend.

#include <windows.h>

#include <chrono>
#include <functional>

namespace tavelloq::platform::windows::wine {

// While it lives, `tick` runs about every `period` whenever the thread
// dispatches messages. A tick that is still running is not entered again; a
// tick that throws is taken as having done nothing. Nests: each instance ticks
// on its own timer.
class ScopedThreadTicks {
  public:
    ScopedThreadTicks(std::chrono::milliseconds period, std::function<void()> tick);
    ~ScopedThreadTicks();
    ScopedThreadTicks(const ScopedThreadTicks&) = delete;
    ScopedThreadTicks& operator=(const ScopedThreadTicks&) = delete;

    // No more ticks from now on (also from inside a tick).
    void Stop();

  private:
    static void CALLBACK OnTimer(HWND window, UINT message, UINT_PTR id, DWORD time);

    std::function<void()> tick_;
    UINT_PTR timer_ = 0;
    bool ticking_ = false;
    ScopedThreadTicks* outer_;
};

}  // namespace tavelloq::platform::windows::wine
