#pragma once
// Background tasks: each runs on a thread of its own; nothing waits for, stops
// or serialises them. The group only counts them, so that whoever owns what the
// tasks use (the window, a test) can tell when none is running any more.

#include <atomic>
#include <functional>

namespace tavelloq::platform {

class TaskGroup {
  public:
    TaskGroup() = default;
    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;

    // Starts `task` on a new detached thread. The group must outlive it. When no
    // thread can be had, the task does not run.
    void Start(std::function<void()> task);

    // The number of tasks started and not yet ended.
    int Running() const { return running_.load(std::memory_order_acquire); }

  private:
    std::atomic<int> running_{0};
};

}  // namespace tavelloq::platform
