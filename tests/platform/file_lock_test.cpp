// The lock file that keeps two runs apart, and appending a record to a shared file.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "platform/file_append.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "tests/support/temporary_folder.h"

namespace tavelloq::test {
namespace {

TEST(FileLockTest, OneHolderAtATimeAndTheNextOnceTheFirstHasGone) {
    const test_support::TemporaryFolder folder("tavelloq-锁-");
    const std::string path = platform::JoinPath(folder.Utf8(), "锁.lock");
    // Held by pointer so that the test can end the holder's life at a chosen point with reset().
    auto first = std::make_unique<platform::FileLock>(path);
    ASSERT_TRUE(first->Opened());
    EXPECT_TRUE(first->TryLock());
    EXPECT_TRUE(first->TryLock()) << "a holder keeps its lock";
    // Both locks live in this one process, so the lock has to keep objects apart as well as
    // programs. Opening succeeds while the file is locked; only TryLock tells.
    platform::FileLock second(path);
    ASSERT_TRUE(second.Opened());
    EXPECT_FALSE(second.TryLock());
    // Destroying the holder releases the lock, and `second` gets it without being opened again.
    first.reset();
    EXPECT_TRUE(second.TryLock());

    // The parent folder is missing and is not created for the lock.
    const platform::FileLock nowhere(platform::JoinPath(folder.Utf8(), "missing/x.lock"));
    EXPECT_FALSE(nowhere.Opened());
}

TEST(FileAppendTest, EachRecordLandsWholeAtTheEnd) {
    const test_support::TemporaryFolder folder("tavelloq-追加-");
    const std::string path = platform::JoinPath(folder.Utf8(), "记录.txt");
    EXPECT_TRUE(platform::AppendToFile(path, "one\n"));
    EXPECT_TRUE(platform::AppendToFile(path, "two\n"));
    // Binary mode, so that a line end written as two bytes would show up in the comparison.
    std::ifstream in(folder.path() / std::filesystem::path(u8"记录.txt"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "one\ntwo\n");
    EXPECT_FALSE(platform::AppendToFile(platform::JoinPath(folder.Utf8(), "missing/x"), "x"));
}

}  // namespace
}  // namespace tavelloq::test
