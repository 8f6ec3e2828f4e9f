/*
 * Hands finished images to a small pool of threads, so that the caller goes on while they are
 * written. Write appends a job to jobs_, a thread in Work claims the first one not started and
 * writes it with the mutex released, and Take removes finished jobs from the front. One mutex
 * guards the queue, the byte count and the stop flag, and one condition variable announces every
 * change to them.
 */
#include "get/image_writer.h"

#include "platform/files.h"

namespace tavelloq::get {

ImageWriter::ImageWriter(int writers, std::uint64_t maxPendingBytes)
    : maxPendingBytes_(maxPendingBytes) {
    for (int i = 0; i < writers; ++i) {
        threads_.emplace_back([this] { Work(); });
    }
}

ImageWriter::~ImageWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

void ImageWriter::Write(int number, std::string path, Bytes image, int attempts,
                        std::string imageUrl) {
    auto job = std::make_shared<Job>();
    job->result = {.number = number,
                   .path = std::move(path),
                   .bytes = image.size(),
                   .attempts = attempts,
                   .image = std::move(imageUrl)};
    job->image = std::move(image);
    std::unique_lock lock(mutex_);
    // Without the test for 0, an image larger than the whole limit would wait here forever.
    changed_.wait(lock, [&] {
        return pendingBytes_ == 0 || pendingBytes_ + job->result.bytes <= maxPendingBytes_;
    });
    pendingBytes_ += job->result.bytes;
    jobs_.push_back(std::move(job));
    lock.unlock();
    changed_.notify_all();
}

std::vector<ImageWriter::Written> ImageWriter::Take(bool wait) {
    std::unique_lock lock(mutex_);
    if (wait) {
        changed_.wait(lock, [&] {
            for (const auto& job : jobs_) {
                if (!job->done) {
                    return false;
                }
            }
            return true;
        });
    }
    std::vector<Written> taken;
    // Stops at the first unfinished job: with jobs 1 and 3 done and 2 still writing, only 1 is
    // taken.
    while (!jobs_.empty() && jobs_.front()->done) {
        taken.push_back(std::move(jobs_.front()->result));
        jobs_.pop_front();
    }
    return taken;
}

void ImageWriter::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        std::shared_ptr<Job> job;
        changed_.wait(lock, [&] {
            for (const auto& queued : jobs_) {
                if (!queued->started) {
                    job = queued;
                    return true;
                }
            }
            // Looked at only after the search found no job, so the destructor's stop still lets
            // the queue drain.
            return stopping_;
        });
        if (!job) {
            return;  // stopping, and nothing left to write
        }
        job->started = true;
        lock.unlock();
        const bool ok = platform::WriteWholeFile(job->result.path, job->image);
        Bytes().swap(job->image);  // the memory goes back now, not when the result is taken
        lock.lock();
        job->result.ok = ok;
        job->done = true;
        pendingBytes_ -= job->result.bytes;
        changed_.notify_all();
    }
}

}  // namespace tavelloq::get
