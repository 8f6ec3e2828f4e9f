#pragma once
// Shared pieces of the benchmark: the measured child processes, the body server
// and the generated texts. Every measured side is a fresh process (fork and
// exec), so its start-up and its peak resident set are its own.

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace tavelloq::bench {

// ---- child processes ---------------------------------------------------------------------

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

// This program's own file, for running one of its child modes.
std::string SelfPath();

// The request routines' measured side (tavelloq_bench_fetch, beside this program).
std::string FetchProgramPath();

// Runs a child mode of this program (`tavelloq_bench --child MODE ...`); returns the
// exit code. Called by main when argv[1] is "--child".
int RunChildMode(int argc, char** argv);

// ---- body server -------------------------------------------------------------------------

// A loopback HTTP server in a child process of its own. It serves
//   /length/N   N pattern bytes with a Content-Length
//   /chunked/N  N pattern bytes, chunked
//   /small/I    SmallBodyBytes pattern bytes with a Content-Length
//   /file/PATH, /file-chunked/PATH   the file at the absolute PATH, either way
// and honours "Connection: close".
struct BodyServer {
    pid_t pid = -1;
    int port = 0;
    std::string Url(const std::string& path) const;
    void Stop();
};
BodyServer StartBodyServer();
// The same server in this process, for measuring by hand (`tavelloq_bench --child serve`):
// prints its port and serves until killed.
int ServeInForeground();
inline constexpr std::size_t SmallBodyBytes = 10 * 1024;

// ---- texts -------------------------------------------------------------------------------

// Mixed Chinese (GB2312 level 1) and ASCII text, in code page 936, whose UTF-8 form
// has about `utf8Bytes` bytes. The same seed gives the same text.
std::string MixedGbkText(std::size_t utf8Bytes);

// 64-bit FNV-1a of `bytes`, to tell whether two sides produced the same output.
unsigned long long HashBytes(const void* data, std::size_t size);

}  // namespace tavelloq::bench
