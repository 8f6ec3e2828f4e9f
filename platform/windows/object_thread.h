#pragma once
// A thread of its own, with its own COM apartment, on which an object of the
// system is made, called and released, so that a call that blocks inside the
// system blocks this thread and not its owner's. Internal to the Windows backend.

#include <windows.h>

#include <functional>
#include <memory>
#include <thread>

namespace tavelloq::platform::windows {

// A manual-reset event, closed with its last owner.
class Completion {
  public:
    Completion();
    ~Completion();
    Completion(const Completion&) = delete;
    Completion& operator=(const Completion&) = delete;
    void Set() { SetEvent(event_); }
    HANDLE handle() const { return event_; }

  private:
    HANDLE event_;
};

class ObjectThread {
  public:
    // Starts the thread (COM initialised on it as a single-threaded apartment).
    ObjectThread();
    // The thread ends once the jobs posted so far have run, and is waited for,
    // so that it is not still running code of the system while the process
    // exits; after GiveUp() it is not: a job may never return from the system,
    // and the thread then stays until the process ends.
    ~ObjectThread();
    ObjectThread(const ObjectThread&) = delete;
    ObjectThread& operator=(const ObjectThread&) = delete;

    // Runs `job` on the thread after the jobs posted before it; its completion
    // is set once it has returned.
    std::shared_ptr<Completion> Post(std::function<void()> job);
    // Runs `job` there and waits for it.
    void Run(std::function<void()> job);
    // A job posted so far was given up on and may never return.
    void GiveUp() { givenUp_ = true; }

  private:
    struct Queue;
    std::shared_ptr<Queue> queue_;
    std::thread thread_;
    bool givenUp_ = false;
};

}  // namespace tavelloq::platform::windows
