#include "platform/tasks.h"

#include <thread>
#include <utility>

namespace tavelloq::platform {

void TaskGroup::Start(std::function<void()> task) {
    running_.fetch_add(1, std::memory_order_acq_rel);
    std::thread([this, task = std::move(task)]() mutable {
        task();
        task = nullptr;  // release what the task holds before the group may be gone
        running_.fetch_sub(1, std::memory_order_acq_rel);
    }).detach();
}

}  // namespace tavelloq::platform
