#include "platform/windows/object_thread.h"

#include <objbase.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace tavelloq::platform::windows {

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
    }
};

ObjectThread::ObjectThread() : queue_(std::make_shared<Queue>()) {
    std::thread([queue = queue_] { queue->Serve(); }).detach();
}

ObjectThread::~ObjectThread() {
    {
        std::lock_guard lock(queue_->mutex);
        queue_->closed = true;
    }
    queue_->posted.notify_one();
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
