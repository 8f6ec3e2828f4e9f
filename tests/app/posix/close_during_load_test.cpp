// Closing the window while the window thread waits for a gallery page that
// trickles in: the program (start-up pieces of the real one, in a child process)
// ends at once with exit code 0, also when a window manager closes it on X11.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/loopback_server.h"

extern char** environ;

namespace tavelloq::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Reads the child's output until `line` has come or `patience` has passed.
bool AwaitLine(int fd, const std::string& line, Clock::duration patience, std::string* seen) {
    const auto giveUp = Clock::now() + patience;
    while (seen->find(line + "\n") == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - Clock::now());
        pollfd ready{fd, POLLIN, 0};
        if (left <= 0ms || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        char piece[256];
        const ssize_t got = ::read(fd, piece, sizeof piece);
        if (got <= 0) {
            return false;
        }
        seen->append(piece, static_cast<size_t>(got));
    }
    return true;
}

// The child's exit status once it has ended within `patience`, else nullopt (it is killed).
std::optional<int> AwaitExit(pid_t child, Clock::duration patience) {
    const auto giveUp = Clock::now() + patience;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (Clock::now() > giveUp) {
            ::kill(-child, SIGKILL);
            ::waitpid(child, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(5ms);
    }
    return status;
}

// Starts the child (under `xvfb-run` when `asWindowManager`, closing the window as a
// window manager does), lets it load a page that trickles, and checks that the
// close ends it within `patience` with exit code 0.
void ExpectCloseDuringLoadEndsAtOnce(bool asWindowManager, Clock::duration patience) {
    test_support::LoopbackServer pages;
    test_support::LoopbackServer images;
    // A page of 100 000 bytes, one byte every 100 ms: hours, and never a long pause.
    pages.Route("/item/1.html", test_support::TrickleBody(100000, 100ms));

    int output[2];
    ASSERT_EQ(::pipe(output), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    // A process group of its own, so that a child that does not end is killed with
    // its virtual display.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    const std::string pageBase = pages.Origin();
    const std::string imageBase = images.Origin();
    std::vector<const char*> arguments;
    if (asWindowManager) {
        arguments = {"xvfb-run", "-a", "-s", "-screen 0 800x600x24"};
    }
    arguments.insert(arguments.end(),
                     {TAVELLOQ_CLOSE_CHILD, pageBase.c_str(), imageBase.c_str(), "700"});
    if (asWindowManager) {
        arguments.push_back("wm");
    }
    arguments.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(::posix_spawnp(&child, arguments[0], &actions, &attributes,
                             const_cast<char**>(arguments.data()), environ),
              0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(output[1]);

    std::string seen;
    const bool closing = AwaitLine(output[0], "closing", 20s, &seen);
    const auto closed = Clock::now();
    const std::optional<int> status = AwaitExit(child, closing ? patience : 0s);
    const auto ended = Clock::now();
    ::close(output[0]);

    ASSERT_TRUE(closing) << "the close never came while the load waited; output: " << seen;
    EXPECT_EQ(seen.find("load returned"), std::string::npos)
        << "the load was over before the close";
    EXPECT_EQ(pages.RequestCount(), 1u);
    ASSERT_TRUE(status.has_value())
        << "still running "
        << std::chrono::duration_cast<std::chrono::milliseconds>(patience).count()
        << " ms after the close";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_LT(ended - closed, patience);
}

TEST(CloseDuringALoad, EndsTheProgramAtOnceWithExitCodeZero) {
    ExpectCloseDuringLoadEndsAtOnce(false, 1s);
}

// Qt's X11 backend takes a window manager's close for user input, which a wait
// that leaves user input aside would hold back until the page has come.
TEST(CloseDuringALoad, AWindowManagersCloseEndsTheProgramAtOnce) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the X client libraries are not built with the thread sanitizer";
#endif
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    // The virtual display's start and end count as well.
    ExpectCloseDuringLoadEndsAtOnce(true, 3s);
}

}  // namespace
}  // namespace tavelloq::test
