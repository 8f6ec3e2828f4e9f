/*
 * Runs one program as a child process and reports its output, two wall-clock times, peak memory
 * and success. RunChild forks, captures the child's stdout through a pipe, reads until that
 * closes, and then reaps the child for its status and resource usage. SiblingPath supplies the
 * paths of programs that lie beside the running one.
 */
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>

#include "bench/bench.h"

namespace tavelloq::bench {

using Clock = std::chrono::steady_clock;

std::string SiblingPath(const std::string& name) {
    char path[PATH_MAX];
    // readlink adds no terminator, so the length is passed on explicitly. If it fails, self is
    // empty and the bare name is returned.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string self(path, length > 0 ? static_cast<std::size_t>(length) : 0);
    return self.substr(0, self.rfind('/') + 1) + name;
}

ChildRun RunChild(const std::vector<std::string>& argv, const ChildOptions& options) {
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return {};
    }
    ChildRun run;
    const auto started = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[1]);
        // Inherited across exec: the child and everything it maps run without huge pages.
        if (options.hugePagesOff && prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0) {
            _exit(126);
        }
        execvp(args[0], args.data());
        _exit(127);
    }
    // While the parent held this end open, read would never see the end of the output.
    close(pipeFds[1]);
    char buffer[4096];
    ssize_t got = 0;
    bool lineSeen = false;
    while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0) {
        run.report.append(buffer, static_cast<std::size_t>(got));
        if (!lineSeen && run.report.find('\n') != std::string::npos) {
            lineSeen = true;
            // Taken once, when the first complete line has arrived.
            run.reportSeconds = std::chrono::duration<double>(Clock::now() - started).count();
        }
    }
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    run.exitSeconds = std::chrono::duration<double>(Clock::now() - started).count();
    if (!lineSeen) {
        run.reportSeconds = run.exitSeconds;
    }
    run.maxRssKb = usage.ru_maxrss;
    run.ok = child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

}  // namespace tavelloq::bench
