// Measures the request routines as users meet them, against two peers in the same
// rounds: the curl command line writing to /dev/null (the wire's limit) and a minimal
// libcurl program that keeps the body in memory, as the routines must. Bodies come
// from a loopback server of three shapes, with a Content-Length and chunked, with
// transparent huge pages as the system has them and off. Also the code-page
// conversions against iconv(3). Prints Markdown tables of paired ratios.
//
// usage: tavelloq_bench [--rounds N] [--sizes BYTES,...] [--shapes pieces,sendfile,trickle]
//                       [--thp on,off] [--count N] [--cp-size BYTES] [--only web,many,cp]
//                       [--fetch PROGRAM,...]
//        tavelloq_bench --serve   (the server alone: prints its port, serves until killed)
// --fetch adds the routines of other builds of tavelloq_bench_fetch as sides of their
// own (a build with one tuning piece taken out, say), measured in the same rounds.

#include <iconv.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "bench/body_server.h"
#include "platform/codepage.h"
#include "text/encoding.h"

namespace tavelloq::bench {
namespace {

// Resident set sizes arrive in KiB and bodies in bytes; dividing by this as a double lets a
// difference come out fractional or negative.
constexpr double MiB = 1024.0 * 1024.0;
// Goals of the routines against the peers, for bodies from GoalFromBytes on.
constexpr double GoalOverKeep = 1.2;
// Curl writes the body to /dev/null and keeps nothing, so the bound against it is looser than the
// one against the peer that keeps the body.
constexpr double GoalOverCurl = 1.5;
constexpr double GoalManyOverCurl = 1.5;
// An absolute allowance in MiB on top of the body's own size, not a factor. Breaking it fails the
// whole run, while a broken time goal is only shown in bold.
constexpr double GoalPeakOverBodyMiB = 64;
constexpr double GoalConversionOverIconv = 1.5;
// The bound is inclusive: the default size 1000000 is judged, 100000 is not.
constexpr std::size_t GoalFromBytes = 1000 * 1000;

// The defaults hold for every option not given. A list option replaces its default list, except
// --fetch, which appends.
struct Settings {
    int rounds = 5;
    // Kept as text because the same string goes to the child programs as an argument; RunWeb
    // parses it where it needs the number.
    std::vector<std::string> sizes = {"100000", "1000000", "10000000", "100000000", "268435456"};
    std::vector<std::string> shapes = {std::begin(ServerShapes), std::end(ServerShapes)};
    std::vector<std::string> hugePages = {"on", "off"};
    long count = 1000;
    std::size_t cpSize = 1000 * 1000;
    std::set<std::string> only;
    // The first entry is this build's own fetch program, whose sides carry no label; RoutineSides
    // relies on it staying at index 0.
    std::vector<std::string> fetchPrograms = {SiblingPath("tavelloq_bench_fetch")};
    // An empty set means that no --only was given, so every section runs.
    bool Runs(const std::string& section) const { return only.empty() || only.count(section); }
};

// Splits at commas and drops empty items: "a,,b," gives a and b, and an empty text gives an empty
// list.
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    std::stringstream stream(text);
    for (std::string item; std::getline(stream, item, ',');) {
        if (!item.empty()) {
            items.push_back(item);
        }
    }
    return items;
}

// Reads the arguments as pairs of option and value. Settings may already be partly changed when it
// returns false, so the caller must not go on with them.
bool ParseSettings(int argc, char** argv, Settings* s) {
    // The bound i + 1 < argc keeps argv[i + 1] in range; an option left without a value is not
    // read here but caught by the return below.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        const std::string value = argv[i + 1];
        if (arg == "--rounds") {
            // atoi gives 0 for text that is no number, and the lower bound turns that into one
            // round, so every side has at least one sample.
            s->rounds = std::max(1, std::atoi(value.c_str()));
        } else if (arg == "--sizes") {
            s->sizes = SplitList(value);
        } else if (arg == "--shapes") {
            s->shapes = SplitList(value);
        } else if (arg == "--thp") {
            s->hugePages = SplitList(value);
        } else if (arg == "--count") {
            s->count = std::max(1L, std::atol(value.c_str()));
        } else if (arg == "--cp-size") {
            s->cpSize = std::strtoull(value.c_str(), nullptr, 10);
        } else if (arg == "--only") {
            const std::vector<std::string> sections = SplitList(value);
            // Inserting into a set lets --only be repeated: the sections add up.
            s->only.insert(sections.begin(), sections.end());
        } else if (arg == "--fetch") {
            const std::vector<std::string> more = SplitList(value);
            s->fetchPrograms.insert(s->fetchPrograms.end(), more.begin(), more.end());
        } else {
            return false;
        }
    }
    // With the program name counted, complete pairs make argc odd. For "--rounds 3 --only" argc is
    // 4: the loop takes the first pair and this returns false.
    return argc % 2 == 1;
}

// Takes its values by copy, since sorting the caller's vector would destroy the round order that
// PairedRatio needs. An even count averages the middle two: 1, 2, 3, 4 gives 2.5. No values give
// 0.
double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The median of the rounds' own ratios: the sides of one round run back to back, so
// a slow spell of the shared machine weighs on both.
double PairedRatio(const std::vector<double>& ours, const std::vector<double>& peer) {
    // Index i must be the same round in both vectors. With ours 10, 30 and peer 10, 20 the ratios
    // are 1.0 and 1.5, so the result is 1.25, not the 1.33 that dividing the medians would give.
    std::vector<double> ratios;
    for (std::size_t i = 0; i < std::min(ours.size(), peer.size()); ++i) {
        // A peer time of 0 means nothing was measured, for example a child that printed no number;
        // that round is dropped instead of dividing by zero. If every round drops out, the result
        // is 0.
        if (peer[i] > 0) {
            ratios.push_back(ours[i] / peer[i]);
        }
    }
    return Median(ratios);
}

std::string Milliseconds(const std::vector<double>& seconds) {
    // On an empty vector both iterators equal end(), so they may be dereferenced only behind the
    // empty() checks below.
    const auto [low, high] = std::minmax_element(seconds.begin(), seconds.end());
    char text[64];
    std::snprintf(text, sizeof text, "%.1f (%.1f–%.1f)", Median(seconds) * 1e3,
                  seconds.empty() ? 0 : *low * 1e3, seconds.empty() ? 0 : *high * 1e3);
    return text;
}

// A ratio, in bold when it breaks its goal.
std::string Ratio(double ratio, double goal) {
    char text[32];
    // The comparison is strict, so a ratio equal to its goal stays plain. It uses the unrounded
    // value: 1.204 against 1.2 prints as a bold 1.20.
    std::snprintf(text, sizeof text, ratio > goal ? "**%.2f×**" : "%.2f×", ratio);
    return text;
}

// One measured side of a point: a program run once per round.
struct Side {
    std::string name;
    std::vector<std::string> argv;
    bool timedToExit = false;   // curl: the process ends with the body written
    std::vector<double> total;  // fork to the body in hand (or to exit)
    std::vector<double> alone;  // the transfer alone, as the side timed it
    long maxRssKb = 0;
    // Covers all rounds: one failed run clears it for good.
    bool ok = true;
};

// Sets the fields that differ between sides and leaves the measurements empty for RunRounds to
// fill.
Side MakeSide(std::string name, std::vector<std::string> argv, bool timedToExit = false) {
    Side side;
    side.name = std::move(name);
    side.argv = std::move(argv);
    side.timedToExit = timedToExit;
    return side;
}

// Runs every side once per round, each round starting with the next side, so that no
// side always follows the same one (a child's exit may still be freeing its memory).
void RunRounds(int rounds, std::vector<Side>& sides, const ChildOptions& options) {
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < sides.size(); ++i) {
            // Rotates the starting side: with four sides, round 0 runs 0, 1, 2, 3 and round 1 runs
            // 1, 2, 3, 0. Each side still gains exactly one sample per round, so index i in its
            // vectors is round i whatever the order, as PairedRatio requires.
            Side& side = sides[(static_cast<std::size_t>(round) + i) % sides.size()];
            const ChildRun run = RunChild(side.argv, options);
            side.ok = side.ok && run.ok;
            // A side that reports on stdout is timed to its first output line, which leaves out
            // its exit; the others are timed until the process has been reaped.
            side.total.push_back(side.timedToExit ? run.exitSeconds : run.reportSeconds);
            // One line per transfer; their sum is the side's transfer time.
            double alone = 0;
            std::stringstream lines(run.report);
            // Extraction stops at the end of the report or at the first text that is no number. A
            // report without numbers leaves the sum at 0.
            for (double seconds = 0; lines >> seconds;) {
                alone += seconds;
            }
            side.alone.push_back(alone);
            // The peak is the highest of all rounds, not a median, so a single large run decides
            // it.
            side.maxRssKb = std::max(side.maxRssKb, run.maxRssKb);
        }
    }
}

// The routines' sides: each routine of each fetch program.
std::vector<Side> RoutineSides(const Settings& settings, const char* mode, const std::string& url,
                               const std::string& number) {
    std::vector<Side> sides;
    for (std::size_t p = 0; p < settings.fetchPrograms.size(); ++p) {
        const std::string& program = settings.fetchPrograms[p];
        // When the program has no slash, rfind gives npos and adding 1 wraps to 0, so the whole
        // name is kept. "/tmp/old/fetch" becomes the label "fetch: ".
        const std::string label = p == 0 ? "" : program.substr(program.rfind('/') + 1) + ": ";
        // The order, programs outside and routines inside, is the column order of the table.
        // RunWeb calls this once for the header and again for each point, and matches the two by
        // index.
        for (const char* routine : {"winhttp", "wininet"}) {
            const bool winHttp = routine == std::string("winhttp");
            sides.push_back(MakeSide(label + (winHttp ? "FetchViaWinHttp" : "FetchViaWinInet"),
                                     {program, mode, routine, url, number}));
        }
    }
    return sides;
}

// Turns false on a failed side, a broken memory goal or a conversion that differs from iconv, and
// is never set back. main turns it into the exit status.
bool AllOk = true;

// Called once per point, after its rounds, so a side that failed in several rounds is named once.
void CheckSides(const std::vector<Side>& sides) {
    for (const Side& side : sides) {
        if (!side.ok) {
            AllOk = false;
            std::printf("\n**%s failed or delivered a damaged body**\n", side.name.c_str());
        }
    }
}

// The worst of each goal's ratio over all points, per routine side.
struct Worst {
    // Each field starts at 0 and is raised with std::max. With no size large enough to be judged,
    // the ratios stay 0 and print as 0.00×.
    double overKeep = 0, overCurl = 0, aloneOverKeep = 0, aloneOverCurl = 0, peakMiB = 0;
};

// Both vectors run in parallel: worst[i] belongs to names[i].
void PrintWorst(const std::vector<std::string>& names, const std::vector<Worst>& worst) {
    std::printf(
        "\nThe worst point of each routine from %zu bytes on (goals: ≤ %.1f× keep, ≤ %.1f× "
        "curl, peak ≤ body + %.0f MiB):\n\n"
        "| routine | ÷ keep | ÷ curl | alone ÷ keep | alone ÷ curl | peak − body MiB |\n"
        "|---|---|---|---|---|---|\n",
        GoalFromBytes, GoalOverKeep, GoalOverCurl, GoalPeakOverBodyMiB);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const Worst& w = worst[i];
        std::printf("| %s | %s | %s | %s | %s | %.1f |\n", names[i].c_str(),
                    Ratio(w.overKeep, GoalOverKeep).c_str(),
                    Ratio(w.overCurl, GoalOverCurl).c_str(),
                    Ratio(w.aloneOverKeep, GoalOverKeep).c_str(),
                    Ratio(w.aloneOverCurl, GoalOverCurl).c_str(), w.peakMiB);
        // Of the goals in this table, the memory goal alone affects the exit status; times on a
        // shared machine vary too much from run to run to decide it.
        AllOk = AllOk && w.peakMiB <= GoalPeakOverBodyMiB;
    }
}

// ---- one body per process ------------------------------------------------------------------

void RunWeb(const Settings& settings, const BodyServer& server) {
    // These sides are never run. They supply the column names and count before any address exists,
    // hence the empty URL and size.
    std::vector<Side> header = RoutineSides(settings, "fetch", "", "");
    std::printf(
        "\n### One body per process\n\n"
        "Each side a fresh process per round (%d rounds, the sides taking turns at going "
        "first). Time: fork+exec to the body in hand (curl: to its exit), median (min–max) in "
        "ms. For each routine: its time; its paired ratios (the median of the rounds' own "
        "ratios) to the keep-in-memory peer and to curl, whole process; the same of the "
        "transfer alone, as each side timed itself (curl: `time_total`); its peak resident "
        "set over the body (MiB). Bold: a goal broken (from %zu bytes on).\n\n"
        "| server | framing | THP | body | curl | keep (peak − body) |",
        settings.rounds, GoalFromBytes);
    for (const Side& side : header) {
        std::printf(" %s: ms · ÷ keep, ÷ curl · alone · peak |", side.name.c_str());
    }
    std::printf("\n|---|---|---|---|---|---|");
    // The literal above covers the six fixed columns; each routine side adds one more, so the rule
    // has as many cells as the heading.
    for (std::size_t i = 0; i < header.size(); ++i) {
        std::printf("---|");
    }
    std::printf("\n");
    std::vector<Worst> worst(header.size());
    // Every combination is one table row. The defaults give 2 huge-page states × 2 framings × 5
    // sizes, which is 20 rows for each server shape, and every row runs all sides for all rounds.
    for (const std::string& hugePages : settings.hugePages) {
        for (const std::string& shape : settings.shapes) {
            for (const char* framing : {"length", "chunked"}) {
                for (const std::string& sizeText : settings.sizes) {
                    const std::size_t size = std::strtoull(sizeText.c_str(), nullptr, 10);
                    const std::string url = server.Url(shape, framing, size);
                    // The order is fixed: curl at 0, keep at 1, routines from 2. The ratios below
                    // and the index into worst depend on it.
                    std::vector<Side> sides = {
                        MakeSide("curl",
                                 {"curl", "-s", "-o", "/dev/null", "-w", "%{time_total}\n", url},
                                 true),
                        MakeSide("keep", {SiblingPath("tavelloq_bench_curl_keep"), "fetch", url,
                                          sizeText})};
                    for (Side& side : RoutineSides(settings, "fetch", url, sizeText)) {
                        sides.push_back(std::move(side));
                    }
                    // Any value other than "off" leaves the system's setting alone, so "on" does
                    // not force huge pages.
                    RunRounds(settings.rounds, sides, {.hugePagesOff = hugePages == "off"});
                    const Side& curl = sides[0];
                    const Side& keep = sides[1];
                    // Computed in double, so a peak below the body size comes out negative instead
                    // of wrapping. A peak of 20480 KiB with a body of 10000000 bytes gives
                    // (20971520 − 10000000) / 1048576, about 10.5 MiB.
                    const auto overBody = [size](long kb) { return (kb * 1024.0 - size) / MiB; };
                    std::printf("| %s | %s | %s | %zu | %s | %s (%.1f) |", shape.c_str(), framing,
                                hugePages.c_str(), size, Milliseconds(curl.total).c_str(),
                                Milliseconds(keep.total).c_str(), overBody(keep.maxRssKb));
                    // For smaller bodies, process start weighs more than the transfer, so their
                    // ratios are printed but held to no goal.
                    const bool judged = size >= GoalFromBytes;
                    for (std::size_t i = 2; i < sides.size(); ++i) {
                        const Side& side = sides[i];
                        // Whole-process ratios come first, then those of the transfer alone, each
                        // against keep and then curl. The printing and the updates of worst below
                        // use these positions.
                        const double ratios[] = {PairedRatio(side.total, keep.total),
                                                 PairedRatio(side.total, curl.total),
                                                 PairedRatio(side.alone, keep.alone),
                                                 PairedRatio(side.alone, curl.alone)};
                        const double peak = overBody(side.maxRssKb);
                        // The goal 1e9 is out of reach for a real ratio, so an unjudged point is
                        // never printed in bold.
                        std::printf(" %.1f · %s, %s · %s, %s · %.1f |", Median(side.total) * 1e3,
                                    Ratio(ratios[0], judged ? GoalOverKeep : 1e9).c_str(),
                                    Ratio(ratios[1], judged ? GoalOverCurl : 1e9).c_str(),
                                    Ratio(ratios[2], judged ? GoalOverKeep : 1e9).c_str(),
                                    Ratio(ratios[3], judged ? GoalOverCurl : 1e9).c_str(), peak);
                        // Subtracting 2 skips curl and keep, so the index agrees with header and
                        // names.
                        Worst& w = worst[i - 2];
                        w.peakMiB = std::max(w.peakMiB, peak);
                        if (judged) {
                            w.overKeep = std::max(w.overKeep, ratios[0]);
                            w.overCurl = std::max(w.overCurl, ratios[1]);
                            w.aloneOverKeep = std::max(w.aloneOverKeep, ratios[2]);
                            w.aloneOverCurl = std::max(w.aloneOverCurl, ratios[3]);
                        }
                    }
                    std::printf("\n");
                    // A point can take long; flushing shows each finished row at once and keeps it
                    // if the run is stopped.
                    std::fflush(stdout);
                    CheckSides(sides);
                }
            }
        }
    }
    std::vector<std::string> names;
    for (const Side& side : header) {
        names.push_back(side.name);
    }
    PrintWorst(names, worst);
}

// ---- many small requests ---------------------------------------------------------------------

void RunMany(const Settings& settings, const BodyServer& server) {
    std::printf(
        "\n### %ld requests of %zu bytes, one connection each\n\n"
        "One process per side and round, making the requests one after the other (curl: "
        "given all addresses in a config file); the server closes each connection. Time: "
        "fork+exec to exit, median (min–max) in ms, %d rounds; ratios paired, whole process "
        "(alone: the sum of the transfers as each side timed them). Goal: ≤ %.1f× curl.\n\n"
        "| server | curl | keep | routine | time | ÷ keep | ÷ curl | alone ÷ keep | alone ÷ "
        "curl |\n|---|---|---|---|---|---|---|---|---|\n",
        settings.count, ManyBodyBytes, settings.rounds, GoalManyOverCurl);
    for (const std::string& shape : settings.shapes) {
        const std::string url = server.Url(shape, "length", ManyBodyBytes);
        // The process id keeps two benchmarks running at the same time from sharing a config file.
        const std::string config = "/tmp/tavelloq-bench-" + std::to_string(getpid()) + ".curlrc";
        {
            // The inner block closes the file, and so flushes it, before the first curl reads it.
            std::ofstream file(config);
            for (long i = 0; i < settings.count; ++i) {
                // Each url gets its own output line, because curl applies an output option to one
                // address; without it the later bodies would land on stdout among the times.
                file << "url = \"" << url << "\"\noutput = \"/dev/null\"\n";
            }
        }
        const std::string count = std::to_string(settings.count);
        // All sides are timed to exit here. The report time stops at the first output line, which
        // with one line per transfer could come long before the last request is done.
        std::vector<Side> sides = {
            MakeSide("curl", {"curl", "-s", "-K", config, "-w", "%{time_total}\n"}, true),
            MakeSide("keep", {SiblingPath("tavelloq_bench_curl_keep"), "many", url, count}, true)};
        for (Side& side : RoutineSides(settings, "many", url, count)) {
            side.timedToExit = true;
            sides.push_back(std::move(side));
        }
        RunRounds(settings.rounds, sides, {});
        // Only after all rounds, since curl reads the file anew in each of them.
        std::remove(config.c_str());
        for (std::size_t i = 2; i < sides.size(); ++i) {
            const Side& side = sides[i];
            std::printf("| %s | %s | %s | %s | %s | %.2f× | %s | %.2f× | %.2f× |\n", shape.c_str(),
                        Milliseconds(sides[0].total).c_str(), Milliseconds(sides[1].total).c_str(),
                        side.name.c_str(), Milliseconds(side.total).c_str(),
                        PairedRatio(side.total, sides[1].total),
                        Ratio(PairedRatio(side.total, sides[0].total), GoalManyOverCurl).c_str(),
                        PairedRatio(side.alone, sides[1].alone),
                        PairedRatio(side.alone, sides[0].alone));
        }
        std::fflush(stdout);
        CheckSides(sides);
    }
}

// ---- code-page conversions against iconv ---------------------------------------------------

std::string AsBytes(const std::u16string& units) {
    // Copies the units in the machine's own byte order, which equals the UTF-16LE named to iconv
    // on little-endian machines. Three units give six bytes.
    return std::string(reinterpret_cast<const char*>(units.data()), units.size() * 2);
}

// `input` through iconv(3) into a fresh buffer; empty when iconv refuses.
std::string Iconv(const char* from, const char* to, const std::string& input) {
    // iconv_open takes the target first, the reverse of this function's parameter order.
    const iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return {};
    }
    // Room for growth: ASCII doubles on its way to UTF-16, and a two-byte UTF-16 unit can become
    // three bytes of UTF-8. The extra 16 bytes give very short inputs some slack.
    const std::size_t room = input.size() * 2 + 16;
    // malloc leaves the memory unset, so the measured time does not include clearing a buffer that
    // is about to be overwritten, as a sized std::string would.
    char* const output = static_cast<char*>(std::malloc(room));
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char* out = output;
    std::size_t outLeft = room;
    // iconv returns size_t(-1) for an invalid or cut-off sequence and also when the output is
    // full. It moves out forward as it writes, so out − output is the length of the result.
    const bool converted = iconv(converter, &in, &inLeft, &out, &outLeft) != std::size_t(-1);
    std::string result =
        converted ? std::string(output, static_cast<std::size_t>(out - output)) : std::string();
    std::free(output);
    iconv_close(converter);
    return result;
}

void RunCodePages(const Settings& settings) {
    // The other two inputs are derived from this text, so every conversion works on the same
    // characters.
    const std::string gbk = MixedGbkText(settings.cpSize);
    const std::string utf8 = platform::GbkToUtf8(gbk);
    const std::string utf16 = AsBytes(platform::GbkToUtf16(gbk));
    // input is a reference to one of the strings above, which therefore have to outlive the table
    // of points.
    struct Point {
        const char* name;
        const char* from;
        const char* to;
        const std::string& input;
        std::function<std::string(const std::string&)> convert;
    };
    // CodePageToUtf16 ends its result with a zero unit that iconv does not write; without cutting
    // those two bytes the outputs could never be equal. The subtraction is unsigned, so the value
    // must hold at least two bytes.
    const auto withoutNulUnit = [](Bytes wide) {
        wide.resize(wide.size() - 2);
        return wide;
    };
    const Point points[] = {
        {"Utf8ToAnsi", "UTF-8", "CP936", utf8,
         [](const std::string& in) { return Utf8ToAnsi(in); }},
        {"CodePageToUtf16/936", "CP936", "UTF-16LE", gbk,
         [&](const std::string& in) { return withoutNulUnit(CodePageToUtf16(in, CodePageGbk)); }},
        {"Utf16ToCodePage/936", "UTF-16LE", "CP936", utf16,
         [](const std::string& in) { return Utf16ToCodePage(in, CodePageGbk); }},
        {"CodePageToUtf16/65001", "UTF-8", "UTF-16LE", utf8,
         [&](const std::string& in) { return withoutNulUnit(CodePageToUtf16(in, CodePageUtf8)); }},
        {"Utf16ToCodePage/65001", "UTF-16LE", "UTF-8", utf16,
         [](const std::string& in) { return Utf16ToCodePage(in, CodePageUtf8); }},
        {"GbkToUtf8", "CP936", "UTF-8", gbk,
         [](const std::string& in) { return platform::GbkToUtf8(in); }},
    };
    std::printf(
        "\n### Code-page conversions against iconv(3) (glibc, `CP936`)\n\n"
        "Mixed Chinese and ASCII text of %zu UTF-8 bytes, in memory; each side converts it "
        "into a fresh buffer, in turn, in this process, %d rounds of each. Time: median "
        "(min–max) in ms; ratio: paired. Same: both outputs byte for byte equal. Goal: ≤ "
        "%.1f×.\n\n| conversion | iconv peer | program | iconv | ratio | same |\n"
        "|---|---|---|---|---|---|\n",
        settings.cpSize, settings.rounds * 5, GoalConversionOverIconv);
    using Clock = std::chrono::steady_clock;
    for (const Point& point : points) {
        std::vector<double> program;
        std::vector<double> iconv;
        std::string programOut;
        std::string iconvOut;
        // One conversion is short compared with a process run, so there are five times as many
        // rounds: the default 5 gives 25 samples per side.
        for (int round = 0; round < settings.rounds * 5; ++round) {
            for (int turn = 0; turn < 2; ++turn) {
                // The sides swap places each round: the program goes first in even rounds, iconv
                // in odd ones. Each still adds one sample per round, so the pairs stay aligned.
                const bool programTurn = (round + turn) % 2 == 0;
                const auto started = Clock::now();
                std::string out = programTurn ? point.convert(point.input)
                                              : Iconv(point.from, point.to, point.input);
                // The clock is read before the result is moved away, so freeing the previous
                // round's output is not counted.
                const double seconds =
                    std::chrono::duration<double>(Clock::now() - started).count();
                (programTurn ? program : iconv).push_back(seconds);
                (programTurn ? programOut : iconvOut) = std::move(out);
            }
        }
        // Compares the outputs of the last round. A refusal by iconv shows up here too, because
        // Iconv then returns an empty string.
        const bool same = programOut == iconvOut;
        AllOk = AllOk && same;
        std::printf("| %s | %s → %s | %s | %s | %s | %s |\n", point.name, point.from, point.to,
                    Milliseconds(program).c_str(), Milliseconds(iconv).c_str(),
                    Ratio(PairedRatio(program, iconv), GoalConversionOverIconv).c_str(),
                    same ? "yes" : "**no**");
        std::fflush(stdout);
    }
}

// Returns the kernel's line as it stands, with the active choice in brackets, such as "always
// [madvise] never". If the file cannot be read, the line stays empty and "unknown" is returned.
std::string SystemHugePages() {
    std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    std::getline(file, line);
    return line.empty() ? "unknown" : line;
}

}  // namespace
}  // namespace tavelloq::bench

int main(int argc, char** argv) {
    using namespace tavelloq::bench;
    // Has to come before ParseSettings, which would refuse a lone option because it has no value.
    if (argc == 2 && std::strcmp(argv[1], "--serve") == 0) {
        // The server alone, for measuring by hand: its port, then it serves until killed.
        BodyServer server = StartBodyServer();
        std::printf("%d\n", server.port);
        // stdout is fully buffered when it goes to a pipe, and the wait below does not return
        // while the server runs, so a reader would not see the port without this.
        std::fflush(stdout);
        if (server.pid > 0) {
            waitpid(server.pid, nullptr, 0);
        }
        return server.port > 0 ? 0 : 2;
    }
    Settings settings;
    if (!ParseSettings(argc, argv, &settings)) {
        std::fprintf(stderr,
                     "usage: tavelloq_bench [--rounds N] [--sizes BYTES,...] [--shapes "
                     "pieces,sendfile,trickle]\n"
                     "                      [--thp on,off] [--count N] [--cp-size BYTES] "
                     "[--only web,many,cp]\n"
                     "                      [--fetch PROGRAM,...]\n");
        // Status 2 means that nothing was measured, because of bad arguments or a missing server;
        // 1 means that a measured side failed or a checked condition was broken.
        return 2;
    }
    std::printf("## tavelloq_bench\n\nTransparent huge pages of the system: %s.\n",
                SystemHugePages().c_str());
    // Empties the buffer before any fork, so that no child inherits pending output.
    std::fflush(stdout);
    // The conversions need no server, so with --only cp none is started.
    if (settings.Runs("web") || settings.Runs("many")) {
        BodyServer server = StartBodyServer();
        if (server.port <= 0) {
            std::fprintf(stderr, "the body server did not start\n");
            return 2;
        }
        if (settings.Runs("web")) {
            RunWeb(settings, server);
        }
        if (settings.Runs("many")) {
            RunMany(settings, server);
        }
        // Ends the server before the conversions are timed, so it does not compete with them for
        // the processor.
        server.Stop();
    }
    if (settings.Runs("cp")) {
        RunCodePages(settings);
    }
    if (!AllOk) {
        std::printf("\nsome side failed, delivered damaged output or broke the memory goal\n");
        return 1;
    }
    return 0;
}
