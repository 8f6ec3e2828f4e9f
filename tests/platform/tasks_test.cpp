#include "platform/tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace tavelloq::platform {
namespace {

// Waits until no task of `group` runs any more, or gives up after a few seconds.
bool WaitUntilIdle(const TaskGroup& group) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (group.Running() > 0) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(TaskGroupTest, TasksRunOnThreadsOfTheirOwnAndAreCountedUntilTheyEnd) {
    TaskGroup group;
    std::atomic<bool> release{false};
    std::atomic<int> ran{0};
    const auto caller = std::this_thread::get_id();
    std::atomic<int> onCaller{0};
    for (int i = 0; i < 8; ++i) {
        group.Start([&] {
            onCaller += std::this_thread::get_id() == caller;
            while (!release) {
                std::this_thread::yield();
            }
            ++ran;
        });
    }
    EXPECT_EQ(group.Running(), 8);  // all of them wait at once: none is serialised
    release = true;
    ASSERT_TRUE(WaitUntilIdle(group));
    EXPECT_EQ(ran, 8);
    EXPECT_EQ(onCaller, 0);
}

TEST(TaskGroupTest, WhatATaskHoldsIsReleasedBeforeItCountsAsEnded) {
    TaskGroup group;
    auto held = std::make_shared<int>(1);
    group.Start([held] {});
    ASSERT_TRUE(WaitUntilIdle(group));
    EXPECT_EQ(held.use_count(), 1);
}

}  // namespace
}  // namespace tavelloq::platform
