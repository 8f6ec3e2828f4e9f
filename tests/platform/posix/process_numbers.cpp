/*
 * Supplies the number of the running test process, and that of a child which exits at once and has
 * been reaped.
 */
#include <sys/wait.h>
#include <unistd.h>

#include "tests/platform/process_numbers.h"

namespace tavelloq::test_support {

std::string ThisProcessNumber() {
    return std::to_string(::getpid());
}

std::string EndedProcessNumber() {
    const pid_t child = ::fork();
    // _exit skips the exit handlers and buffered output the child copied from the test process.
    if (child == 0) {
        ::_exit(0);
    }
    if (child < 0 || ::waitpid(child, nullptr, 0) != child) {
        return {};
    }
    return std::to_string(child);
}

}  // namespace tavelloq::test_support
