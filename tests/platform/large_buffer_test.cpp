#include "platform/large_buffer.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/loopback_server.h"

namespace tavelloq::platform {
namespace {

struct BufferCase {
    std::uint64_t announced;
    std::uint64_t ceiling;
    std::size_t total;
    std::size_t piece;
};

// Whatever room a body gets (its announced length, its ceiling, the small
// start, blocks beyond the room), Take gives back every byte in order, once.
TEST(BodyBufferTest, EveryWayOfGrowingGivesTheBytesBackInOrder) {
    const BufferCase cases[] = {
        {0, 0, 0, 1},                      // nothing
        {0, 0, 1000, 7},                   // a small body
        {0, 0, 3u << 20, 65536},           // past the small start, no ceiling
        {0, 200 * 1024, 9u << 20, 4093},   // past a small ceiling's room: blocks
        {5000, 0, 5000, 1024},             // as announced
        {1000, 0, 300 * 1024, 1500},       // more than announced
        {12u << 20, 0, 12u << 20, 65536},  // large and announced (faulted in ahead)
    };
    for (const BufferCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.announced) + "/" + std::to_string(c.ceiling) + "/" +
                     std::to_string(c.total));
        BodyBuffer buffer(c.announced, c.ceiling);
        std::string piece;
        for (std::size_t offset = 0; offset < c.total; offset += piece.size()) {
            piece.clear();
            for (std::size_t i = offset; i < std::min(c.total, offset + c.piece); ++i) {
                piece += test_support::PatternByte(i);
            }
            buffer.Append(piece);
        }
        EXPECT_EQ(buffer.Size(), c.total);
        const std::string whole = buffer.Take();
        EXPECT_EQ(whole.size(), c.total);
        EXPECT_TRUE(test_support::MatchesPattern(whole));
        EXPECT_EQ(buffer.Size(), 0u);
        EXPECT_EQ(buffer.Take(), "");
    }
}

}  // namespace
}  // namespace tavelloq::platform
