#include "platform/windows/object_thread.h"

#include <objbase.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace tavelloq::platform::windows {
namespace {

// How long the owner waits for the thread's last jobs (the object's release)
// and its end: they take milliseconds, also on a busy machine; a thread that
// takes longer is left to end by itself.
constexpr DWORD LastJobsWaitMs = 5000;

}  // namespace

Completion::Completion() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

Completion::~Completion() {
    if (event_ != nullptr) {
        CloseHandle(event_);
    }
}

struct ObjectThread::Queue {
    struct Job {
        std::function<void()> run;
        std::shared_ptr<Completion> done;
    };
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<Job> jobs;
    bool closed = false;
    Completion served;  // set once the last job has run and COM is uninitialised

    void Serve() {
        const bool initialised = SUCCEEDED(CoInitialize(nullptr));
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                posted.wait(lock, [this] { return closed || !jobs.empty(); });
                if (jobs.empty()) {
                    break;
                }
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            try {
                job.run();
            } catch (...) {  // a job reports through what it captured; none may end the thread
            }
            job.run = nullptr;  // what it captured goes while COM is still initialised
            job.done->Set();
        }
        if (initialised) {
            CoUninitialize();
        }
        served.Set();
    }
};

ObjectThread::ObjectThread()
    : queue_(std::make_shared<Queue>()), thread_([queue = queue_] { queue->Serve(); }) {}

ObjectThread::~ObjectThread() {
    {
        std::lock_guard lock(queue_->mutex);
        queue_->closed = true;
    }
    queue_->posted.notify_one();
    if (!givenUp_ &&
        WaitForSingleObject(queue_->served.handle(), LastJobsWaitMs) == WAIT_OBJECT_0) {
        thread_.join();
    } else {
        thread_.detach();
    }
}

std::shared_ptr<Completion> ObjectThread::Post(std::function<void()> job) {
    auto done = std::make_shared<Completion>();
    {
        std::lock_guard lock(queue_->mutex);
        queue_->jobs.push_back({std::move(job), done});
    }
    queue_->posted.notify_one();
    return done;
}

void ObjectThread::Run(std::function<void()> job) {
    const auto done = Post(std::move(job));
    WaitForSingleObject(done->handle(), INFINITE);
}

}  // namespace tavelloq::platform::windows
