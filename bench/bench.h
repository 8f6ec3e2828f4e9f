#pragma once
// Shared pieces of the benchmark: the measured child processes and the generated
// text. Every measured side of a request is a fresh process (fork and exec), so its
// start-up and its peak resident set are its own.

#include <cstddef>
#include <string>
#include <vector>

namespace tavelloq::bench {

struct ChildRun {
    bool ok = false;
    double reportSeconds = 0;  // fork to the child's first report line (the result in hand)
    double exitSeconds = 0;    // fork to exit
    long maxRssKb = 0;         // ru_maxrss of the child
    std::string report;        // what it wrote on stdout
};

struct ChildOptions {
    bool hugePagesOff = false;  // transparent huge pages disabled for the child (prctl)
};

// Runs `argv` (argv[0] is looked up in PATH) with stdout to a pipe and waits for it.
ChildRun RunChild(const std::vector<std::string>& argv, const ChildOptions& options = {});

// A program built beside this one (tavelloq_bench_fetch, tavelloq_bench_curl_keep).
std::string SiblingPath(const std::string& name);

// The body of each of the many small requests.
inline constexpr std::size_t ManyBodyBytes = 10 * 1024;

// Mixed Chinese (GB2312 level 1) and ASCII text, in code page 936, whose UTF-8 form
// has about `utf8Bytes` bytes. The same seed gives the same text.
std::string MixedGbkText(std::size_t utf8Bytes);

}  // namespace tavelloq::bench
