/*
 * Serves command-line arguments, terminal queries, unbuffered output and interrupt state through
 * POSIX calls. After WatchInterrupts, a signal is recorded in two atomics that Interrupted and
 * InterruptExitCode read later, so the program stops at a point it chooses.
 */
#include "platform/console.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <iostream>

#include "platform/console_lines.h"

namespace tavelloq::platform::console {
namespace {

std::atomic<int> interrupts{0};
std::atomic<int> firstSignal{0};
// A signal handler may touch only lock-free atomics: a lock held by the interrupted thread would
// deadlock.
static_assert(std::atomic<int>::is_always_lock_free);

void OnInterrupt(int signalNumber) {
    int none = 0;
    // Succeeds only while the value is 0, so later signals leave the first in place.
    firstSignal.compare_exchange_strong(none, signalNumber);
    if (interrupts.fetch_add(1) > 0 && signalNumber == SIGINT) {
        // A second Ctrl-C: the user wants out now.
        signal(SIGINT, SIG_DFL);
        // SIGINT is blocked while its handler runs, so this one stays pending and ends the process
        // on return.
        raise(SIGINT);
    }
}

int DescriptorOf(Stream stream) {
    return stream == Stream::Output ? STDOUT_FILENO : STDERR_FILENO;
}

}  // namespace

std::vector<std::string> Arguments(int argc, char* argv[]) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool IsTerminal(Stream stream) {
    return isatty(DescriptorOf(stream)) == 1;
}

int TerminalColumns(Stream stream) {
    winsize size{};
    if (ioctl(DescriptorOf(stream), TIOCGWINSZ, &size) != 0) {
        return 0;
    }
    return size.ws_col;
}

bool Write(Stream stream, std::string_view text) {
    const int fd = DescriptorOf(stream);
    while (!text.empty()) {
        // May take only part of the text; the loop sends the rest.
        const ssize_t count = write(fd, text.data(), text.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

bool ReadInputLine(std::string* line) {
    return ReadLineOfBytes(std::cin, line);
}

void WatchInterrupts() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    // A reader that went away (`| head`) ends the output, not the program's files.
    signal(SIGPIPE, SIG_IGN);
}

bool Interrupted() {
    return interrupts.load() > 0;
}

int InterruptExitCode() {
    const int signalNumber = firstSignal.load();
    // The shell's convention: SIGTERM (15) gives 143; with no signal recorded, SIGINT (2) gives
    // 130.
    return 128 + (signalNumber == 0 ? SIGINT : signalNumber);
}

void InterruptHandled() {}

}  // namespace tavelloq::platform::console
