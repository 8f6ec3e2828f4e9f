// The request routines' measured side, a program of its own: it links only what the
// routines need, as a program that makes requests would, and not the conversions'
// ICU that the rest of the bench links (loading it costs about a millisecond of
// start-up that a request never uses).
//
// usage: tavelloq_bench_fetch fetch ROUTINE URL SIZE
//        tavelloq_bench_fetch many ROUTINE URL COUNT
// Prints one report line (the seconds of the transfer alone) as soon as the result is
// in hand, then checks the result and exits 0 only when it is intact. A SIZE of "-"
// leaves the check out, for timing the process to its exit with another harness.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/bench.h"
#include "tests/support/loopback_server.h"
#include "web/fetch_winhttp.h"
#include "web/fetch_wininet.h"

namespace tavelloq::bench {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point started) {
    return std::chrono::duration<double>(Clock::now() - started).count();
}

void Report(double seconds) {
    std::printf("%f\n", seconds);
    std::fflush(stdout);
}

// The routines with their deadline and body ceiling lifted: the bench fetches bodies far
// larger than a gallery page or image.
Bytes Fetch(const std::string& routine, const std::string& url) {
    Text headers;
    if (routine == "winhttp") {
        int status = 0;
        Bytes body = FetchViaWinHttp(url, {.headers = &headers,
                                           .status = &status,
                                           .deadline = std::chrono::milliseconds(0),
                                           .maxBodyBytes = 0});
        return status == 200 ? std::move(body) : Bytes();
    }
    return FetchViaWinInet(
        url, {.headers = &headers, .deadline = std::chrono::milliseconds(0), .maxBodyBytes = 0});
}

// fetch ROUTINE URL SIZE
int FetchOne(char** args) {
    const bool unchecked = std::strcmp(args[2], "-") == 0;
    const std::size_t size = std::strtoull(args[2], nullptr, 10);
    const auto started = Clock::now();
    const Bytes body = Fetch(args[0], args[1]);
    Report(SecondsSince(started));
    if (unchecked) {
        return body.empty() ? 1 : 0;
    }
    if (body.size() != size || !test_support::MatchesPattern(body)) {
        std::fprintf(stderr, "%s: body not intact: %zu bytes of %zu\n", args[0], body.size(), size);
        return 1;
    }
    return 0;
}

// many ROUTINE URL COUNT: COUNT requests of URL (a body of ManyBodyBytes), one after the other.
int FetchMany(char** args) {
    const std::string routine = args[0];
    const long count = std::atol(args[2]);
    const auto started = Clock::now();
    bool intact = true;
    for (long i = 0; i < count; ++i) {
        const Bytes body = Fetch(routine, args[1]);
        intact = intact && body.size() == ManyBodyBytes && test_support::MatchesPattern(body);
    }
    Report(SecondsSince(started));
    return intact ? 0 : 1;
}

}  // namespace
}  // namespace tavelloq::bench

int main(int argc, char** argv) {
    using namespace tavelloq::bench;
    if (argc == 5 && std::strcmp(argv[1], "fetch") == 0) {
        return FetchOne(argv + 2);
    }
    if (argc == 5 && std::strcmp(argv[1], "many") == 0) {
        return FetchMany(argv + 2);
    }
    std::fprintf(stderr,
                 "usage: tavelloq_bench_fetch fetch winhttp|wininet URL SIZE\n"
                 "       tavelloq_bench_fetch many winhttp|wininet URL COUNT\n");
    return 2;
}
