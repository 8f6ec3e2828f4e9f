#include "platform/tasks.h"

#include <system_error>
#include <thread>
#include <utility>

namespace tavelloq::platform {

void TaskGroup::Start(std::function<void()> task) {
    running_.fetch_add(1, std::memory_order_acq_rel);
    try {
        std::thread([this, task = std::move(task)]() mutable {
            task();
            task = nullptr;  // release what the task holds before the group may be gone
            running_.fetch_sub(1, std::memory_order_acq_rel);
        }).detach();
    } catch (const std::system_error&) {
        // No thread could be had (the system is out of them): the task does not
        // run, as a failed start of a thread goes unreported, and the count stays true.
        running_.fetch_sub(1, std::memory_order_acq_rel);
    }
}

}  // namespace tavelloq::platform
