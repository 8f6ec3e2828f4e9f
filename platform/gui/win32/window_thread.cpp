// The window thread the Win32 way: a hidden message-only window of that thread
// receives a private message whenever jobs are queued, and its procedure runs
// them. Every message loop of the thread dispatches it: the main loop, a modal
// message box, a timed wait, even the system's move and size loops.

#include "platform/gui/window_thread.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>

namespace tavelloq::platform::gui {
namespace {

constexpr UINT RunJobsMessage = WM_APP + 1;
constexpr wchar_t DispatcherClass[] = L"TavelloqWindowThread";
constexpr UINT_PTR YieldTimer = 1;

class Dispatcher {
  public:
    void Install() {
        const DWORD self = GetCurrentThreadId();
        const DWORD installed = windowThread_.load(std::memory_order_acquire);
        if (installed == self) {
            return;
        }
        if (installed != 0) {
            std::fputs("the window thread is already installed on another thread\n", stderr);
            std::abort();
        }
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &Dispatcher::Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = DispatcherClass;
        RegisterClassExW(&windowClass);
        HWND window = CreateWindowExW(0, DispatcherClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      windowClass.hInstance, nullptr);
        if (window == nullptr) {
            std::fputs("the window thread's message window cannot be created\n", stderr);
            std::abort();
        }
        windowThread_.store(self, std::memory_order_release);
        {
            std::lock_guard lock(mutex_);
            window_ = window;
        }
        Drain();
    }

    bool OnWindowThread() const {
        return windowThread_.load(std::memory_order_acquire) == GetCurrentThreadId();
    }

    void Post(std::function<void()> job) {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        // One wake-up at a time is enough: the drain takes everything queued by then.
        // Without a window yet the jobs wait for Install, which drains them.
        if (window_ != nullptr && !wakeUpPending_) {
            wakeUpPending_ = PostMessageW(window_, RunJobsMessage, 0, 0) != FALSE;
        }
    }

  private:
    // Runs the jobs queued so far. Jobs queued meanwhile wait for the next wake-up,
    // so that busy threads cannot keep the window thread from its other messages:
    // a posted message comes before input, painting and timers, so while those
    // wait the next wake-up is a timer, which comes after them.
    void Drain() {
        std::deque<std::function<void()>> batch;
        {
            std::lock_guard lock(mutex_);
            batch.swap(jobs_);
            // Still pending while the batch runs: Post leaves the next wake-up to us.
            wakeUpPending_ = true;
        }
        for (std::function<void()>& job : batch) {
            job();
        }
        std::lock_guard lock(mutex_);
        if (jobs_.empty()) {
            wakeUpPending_ = false;
        } else if (HIWORD(GetQueueStatus(QS_INPUT | QS_PAINT | QS_TIMER)) != 0) {
            wakeUpPending_ = SetTimer(window_, YieldTimer, USER_TIMER_MINIMUM, nullptr) != 0;
        } else {
            wakeUpPending_ = PostMessageW(window_, RunJobsMessage, 0, 0) != FALSE;
        }
    }

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    std::atomic<DWORD> windowThread_{0};
    std::mutex mutex_;
    HWND window_ = nullptr;
    bool wakeUpPending_ = false;
    std::deque<std::function<void()>> jobs_;
};

// Never destroyed: background threads may still queue jobs while the process exits.
Dispatcher& TheDispatcher() {
    static Dispatcher* const dispatcher = new Dispatcher;
    return *dispatcher;
}

LRESULT CALLBACK Dispatcher::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == RunJobsMessage || (message == WM_TIMER && wParam == YieldTimer)) {
        if (message == WM_TIMER) {
            KillTimer(window, YieldTimer);
        }
        TheDispatcher().Drain();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

void InstallWindowThread() {
    TheDispatcher().Install();
}

bool OnWindowThread() {
    return TheDispatcher().OnWindowThread();
}

void PostToWindowThread(std::function<void()> job) {
    TheDispatcher().Post(std::move(job));
}

}  // namespace tavelloq::platform::gui
