#pragma once
// The window thread: the one thread that touches widgets. Other threads hand it
// jobs and wait for them. The hand-over uses only standard primitives (a mutex-
// guarded queue and a condition variable) plus a data-free wake-up that every
// loop of the window thread (the main loop, a modal box, a timed wait) notices
// and answers by running the jobs: with Qt an eventfd watched by a socket
// notifier, on Windows a message posted to a hidden window of that thread.
// Free of any toolkit header.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace tavelloq::platform::gui {

// Makes the calling thread the window thread. Call it once the toolkit is up
// (with Qt: after the QApplication exists), on the thread that runs its event loop; later calls on
// the same thread do nothing. Jobs queued before it wait and run once it is done.
void InstallWindowThread();

// True on the window thread.
bool OnWindowThread();

// Queues `job` for the window thread and returns at once (also on that thread).
void PostToWindowThread(std::function<void()> job);

// Runs `job` on the window thread and returns when it has run. On the window
// thread it runs at once. Elsewhere the caller waits until the window thread
// processes events again; when that never happens (the loop has ended and the
// process is exiting) the caller waits forever rather than touching anything.
inline void RunOnWindowThread(const std::function<void()>& job);

// RunOnWindowThread for a job with a result.
template <typename F>
auto CallOnWindowThread(F&& job) -> std::invoke_result_t<F&> {
    using Result = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<Result>) {
        RunOnWindowThread(job);
    } else {
        std::optional<Result> result;
        RunOnWindowThread([&] { result.emplace(job()); });
        return std::move(*result);
    }
}

// A one-shot signal from the window thread to a thread that waits for it.
class Completion {
  public:
    void Signal() {
        std::lock_guard lock(mutex_);
        done_ = true;
        // Notified under the lock: the waiter may destroy this object as soon as it sees done_.
        changed_.notify_all();
    }
    void Wait() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return done_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
};

inline void RunOnWindowThread(const std::function<void()>& job) {
    if (OnWindowThread()) {
        job();
        return;
    }
    Completion done;
    PostToWindowThread([&] {
        job();
        done.Signal();
    });
    done.Wait();
}

}  // namespace tavelloq::platform::gui
