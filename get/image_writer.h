#pragma once
// Writing the saved images on a few threads of their own, so that a file's
// write (whole, through a temporary file flushed to the disk) overlaps the
// requests of the pages after it: that keeps `--pace 0` within 1.5x the curl
// command line (bench/get), which waiting for each image's flush does not.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/text_types.h"

namespace tavelloq::get {

class ImageWriter {
  public:
    struct Written {
        int number = 0;  // the page
        std::string path = {};
        std::uint64_t bytes = 0;
        int attempts = 0;
        std::string image = {};  // the address it came from
        bool ok = false;         // false: the file could not be written
    };

    // `writers` threads; the bytes queued and not yet written stay below
    // `maxPendingBytes` (a larger image is still taken, once the queue is empty).
    explicit ImageWriter(int writers = 4, std::uint64_t maxPendingBytes = std::uint64_t{64} << 20);
    // Writes what is queued, then ends the threads.
    ~ImageWriter();
    ImageWriter(const ImageWriter&) = delete;
    ImageWriter& operator=(const ImageWriter&) = delete;

    // Queues `image` to be written as the whole file `path`; waits while the
    // queue holds too many bytes.
    void Write(int number, std::string path, Bytes image, int attempts, std::string imageUrl);

    // The writes that have ended, in the order they were queued (one that ended
    // waits for those queued before it); with `wait` after every queued one has.
    std::vector<Written> Take(bool wait);

  private:
    struct Job {
        Written result;
        Bytes image;
        bool started = false;
        bool done = false;
    };

    void Work();

    const std::uint64_t maxPendingBytes_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<Job>> jobs_;  // in the order queued, until taken
    std::uint64_t pendingBytes_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace tavelloq::get
