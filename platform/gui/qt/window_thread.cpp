#include "platform/gui/window_thread.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <thread>

namespace tavelloq::platform::gui {
namespace {

class Dispatcher {
  public:
    Dispatcher() : wakeUp_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
        if (wakeUp_ < 0) {
            std::perror("eventfd");
            std::abort();
        }
    }

    void Install() {
        const auto self = std::this_thread::get_id();
        const auto installed = windowThread_.load(std::memory_order_acquire);
        if (installed == self) {
            return;
        }
        if (installed != std::thread::id()) {
            std::fputs("the window thread is already installed on another thread\n", stderr);
            std::abort();
        }
        if (QCoreApplication::instance() == nullptr) {
            std::fputs("the window thread needs the application object first\n", stderr);
            std::abort();
        }
        // The notifier belongs to the application, so it goes when the application goes;
        // jobs queued after that simply wait.
        auto* notifier =
            new QSocketNotifier(wakeUp_, QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this] { Drain(); });
        windowThread_.store(self, std::memory_order_release);
        Drain();
    }

    bool OnWindowThread() const {
        return windowThread_.load(std::memory_order_acquire) == std::this_thread::get_id();
    }

    void Post(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        // Written after the push, so a drain that misses this job is followed by another one.
        const std::uint64_t one = 1;
        while (write(wakeUp_, &one, sizeof one) < 0 && errno == EINTR) {
        }
    }

  private:
    // Runs the jobs queued so far. Jobs queued meanwhile wait for the next wake-up,
    // so that busy threads cannot keep the window thread from its other events.
    void Drain() {
        std::uint64_t count = 0;
        [[maybe_unused]] const auto ignored = read(wakeUp_, &count, sizeof count);
        std::deque<std::function<void()>> batch;
        {
            std::lock_guard lock(mutex_);
            batch.swap(jobs_);
        }
        for (std::function<void()>& job : batch) {
            job();
        }
    }

    const int wakeUp_;
    std::atomic<std::thread::id> windowThread_{};
    std::mutex mutex_;
    std::deque<std::function<void()>> jobs_;
};

// Never destroyed: background threads may still queue jobs while the process exits.
Dispatcher& TheDispatcher() {
    static Dispatcher* const dispatcher = new Dispatcher;
    return *dispatcher;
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
