// Fetches one large body from a loopback server through each request routine and
// through the curl command line, and reports time and peak memory of each.
//
// Every fetch runs in a child process of its own, so that its peak resident set
// (from wait4) is its own; the server runs in another child, so its memory and
// threads are nobody else's. The parent starts no threads, so forking is safe.
//
// usage: tavelloq_web_bench [megabytes = 50] [rounds = 3]

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/loopback_server.h"
#include "web/fetch_winhttp.h"
#include "web/fetch_wininet.h"

namespace {

namespace test_support = tavelloq::test_support;
using Clock = std::chrono::steady_clock;

bool WriteAll(int fd, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written <= 0) {
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

std::string ReadAll(int fd) {
    std::string text;
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

// Runs in the server child: serves the body at /big until it is killed. The
// body is generated while it is sent, so the server holds no copy of it.
[[noreturn]] void RunServer(std::size_t size, int portFd) {
    test_support::LoopbackServer server;
    server.Route("/big", test_support::PatternBody(size));
    const int port = server.Port();
    WriteAll(portFd, &port, sizeof port);
    close(portFd);
    for (;;) {
        pause();
    }
}

struct Run {
    bool ok = false;
    double fetchSeconds = 0;    // the transfer alone, as the child measured it
    double processSeconds = 0;  // fork to exit, as the parent measured it
    long maxRssKb = 0;
};

// Forks a child that runs `job`; the job writes its report line to the fd it gets
// and returns the exit code.
Run RunInChild(const std::function<int(int)>& job) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return {};
    }
    const auto started = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        const int code = job(pipeFds[1]);
        close(pipeFds[1]);
        _exit(code);
    }
    close(pipeFds[1]);
    const std::string report = ReadAll(pipeFds[0]);
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    Run run;
    run.processSeconds = std::chrono::duration<double>(Clock::now() - started).count();
    run.maxRssKb = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
             std::sscanf(report.c_str(), "%lf", &run.fetchSeconds) == 1;
    return run;
}

int ReportFetch(int fd, const std::string& body, std::size_t size, Clock::time_point started) {
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    if (body.size() != size || !test_support::MatchesPattern(body)) {
        std::fprintf(stderr, "body not intact: %zu bytes of %zu\n", body.size(), size);
        return 1;
    }
    const std::string line = std::to_string(seconds) + "\n";
    return WriteAll(fd, line.data(), line.size()) ? 0 : 1;
}

struct Contender {
    const char* name;
    std::function<int(int)> job;
    std::vector<Run> runs;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const std::size_t size = megabytes * 1000 * 1000;

    int portPipe[2];
    if (pipe(portPipe) != 0) {
        return 2;
    }
    const pid_t server = fork();
    if (server == 0) {
        close(portPipe[0]);
        RunServer(size, portPipe[1]);
    }
    close(portPipe[1]);
    int port = 0;
    if (read(portPipe[0], &port, sizeof port) != static_cast<ssize_t>(sizeof port) || port <= 0) {
        std::fprintf(stderr, "the loopback server did not start\n");
        return 2;
    }
    close(portPipe[0]);
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/big";

    std::vector<Contender> contenders;
    contenders.push_back({"curl command line",
                          [&](int fd) {
                              // curl reports its own transfer time; the process time
                              // adds its start-up.
                              dup2(fd, STDOUT_FILENO);
                              execlp("curl", "curl", "-s", "-o", "/dev/null", "-w",
                                     "%{time_total}\n", url.c_str(), static_cast<char*>(nullptr));
                              return 127;
                          },
                          {}});
    contenders.push_back({"FetchViaWinHttp",
                          [&](int fd) {
                              tavelloq::Text headers;
                              int status = 0;
                              const auto started = Clock::now();
                              const tavelloq::Bytes body = tavelloq::FetchViaWinHttp(
                                  url, {.headers = &headers, .status = &status});
                              return status == 200 ? ReportFetch(fd, body, size, started) : 1;
                          },
                          {}});
    contenders.push_back({"FetchViaWinInet",
                          [&](int fd) {
                              tavelloq::Text headers;
                              const auto started = Clock::now();
                              const tavelloq::Bytes body =
                                  tavelloq::FetchViaWinInet(url, {.headers = &headers});
                              return ReportFetch(fd, body, size, started);
                          },
                          {}});

    // What an idle child of this process holds: subtracted from each peak.
    const Run idle = RunInChild([](int fd) { return WriteAll(fd, "0\n", 2) ? 0 : 1; });

    for (int round = 0; round < rounds; ++round) {
        for (Contender& contender : contenders) {
            contender.runs.push_back(RunInChild(contender.job));
        }
    }
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);

    std::printf("body: %zu bytes from %s, %d rounds, idle child %ld KiB\n", size, url.c_str(),
                rounds, idle.maxRssKb);
    std::printf(
        "fetch: the transfer alone (curl: its time_total); process: fork to exit,\n"
        "including the check of every byte; peak: max RSS above an idle child\n\n");
    std::printf("%-18s %9s %9s %9s %9s %11s %9s %9s\n", "", "best s", "median s", "process s",
                "peak MiB", "peak/body", "best x", "median x");
    double curlBest = 0;
    double curlMedian = 0;
    bool allOk = true;
    for (const Contender& contender : contenders) {
        std::vector<double> fetch;
        std::vector<double> process;
        long peakKb = 0;
        for (const Run& run : contender.runs) {
            allOk = allOk && run.ok;
            fetch.push_back(run.fetchSeconds);
            process.push_back(run.processSeconds);
            peakKb = std::max(peakKb, run.maxRssKb - idle.maxRssKb);
        }
        const double best = *std::min_element(fetch.begin(), fetch.end());
        const double median = Median(fetch);
        if (curlBest == 0) {
            curlBest = best;
            curlMedian = median;
        }
        std::printf("%-18s %9.3f %9.3f %9.3f %9.1f %11.2f %8.2fx %8.2fx\n", contender.name, best,
                    median, Median(process), peakKb / 1024.0,
                    peakKb * 1024.0 / static_cast<double>(size), best / curlBest,
                    median / curlMedian);
    }
    if (!allOk) {
        std::printf("\nsome fetch failed or delivered a damaged body\n");
        return 1;
    }
    return 0;
}
