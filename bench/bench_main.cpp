// Measures the program's request routines against the curl command line and its
// code-page conversions against iconv(3), each side a fresh process, each point in
// one run against its peer, over several rounds; prints Markdown tables of medians,
// spreads (min-max) and ratios.
//
// usage: tavelloq_bench [--full] [--rounds N] [--sizes MB,...] [--count N]
//                       [--cp-sizes MB,...] [--page-sizes MB,...] [--thp on,off]
//                       [--only web,many,cp,page,gallery]
// The defaults run in a few minutes; --full takes the sizes of the goals
// (bodies of 1, 10, 100 and 1000 MB, conversions of 10 and 100 MB, pages of 100 and
// 1000 MB, 5 rounds).

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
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
#include "platform/codepage.h"

namespace tavelloq::bench {
namespace {

constexpr double MiB = 1024.0 * 1024.0;

struct Settings {
    int rounds = 3;
    std::vector<long> sizesMb = {1, 10};
    long count = 1000;
    std::vector<long> cpSizesMb = {10};
    std::vector<long> pageSizesMb = {100};
    std::vector<bool> hugePages = {true, false};
    std::set<std::string> only;
    bool Runs(const std::string& section) const { return only.empty() || only.count(section); }
};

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

std::vector<long> Numbers(const std::string& text) {
    std::vector<long> numbers;
    for (const std::string& item : SplitList(text)) {
        numbers.push_back(std::atol(item.c_str()));
    }
    return numbers;
}

bool ParseSettings(int argc, char** argv, Settings* settings) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--full") {
            settings->rounds = 5;
            settings->sizesMb = {1, 10, 100, 1000};
            settings->cpSizesMb = {10, 100};
            settings->pageSizesMb = {100, 1000};
        } else if (arg == "--rounds" && hasValue) {
            settings->rounds = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--sizes" && hasValue) {
            settings->sizesMb = Numbers(argv[++i]);
        } else if (arg == "--count" && hasValue) {
            settings->count = std::max(1L, std::atol(argv[++i]));
        } else if (arg == "--cp-sizes" && hasValue) {
            settings->cpSizesMb = Numbers(argv[++i]);
        } else if (arg == "--page-sizes" && hasValue) {
            settings->pageSizesMb = Numbers(argv[++i]);
        } else if (arg == "--thp" && hasValue) {
            settings->hugePages.clear();
            for (const std::string& item : SplitList(argv[++i])) {
                settings->hugePages.push_back(item == "on");
            }
        } else if (arg == "--only" && hasValue) {
            for (const std::string& item : SplitList(argv[++i])) {
                settings->only.insert(item);
            }
        } else {
            std::fprintf(stderr,
                         "usage: tavelloq_bench [--full] [--rounds N] [--sizes MB,...] "
                         "[--count N]\n"
                         "       [--cp-sizes MB,...] [--page-sizes MB,...] [--thp on,off] "
                         "[--only web,many,cp,page,gallery]\n");
            return false;
        }
    }
    return true;
}

struct Stats {
    double median = 0;
    double min = 0;
    double max = 0;
};

Stats StatsOf(std::vector<double> values) {
    if (values.empty()) {
        return {};
    }
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

std::string Seconds(const Stats& stats) {
    char text[96];
    if (stats.median < 1) {
        std::snprintf(text, sizeof text, "%.1f ms (%.1f–%.1f)", stats.median * 1e3, stats.min * 1e3,
                      stats.max * 1e3);
    } else {
        std::snprintf(text, sizeof text, "%.3f s (%.3f–%.3f)", stats.median, stats.min, stats.max);
    }
    return text;
}

std::string Ratio(double ours, double peer) {
    char text[32];
    std::snprintf(text, sizeof text, "**%.2f×**", peer > 0 ? ours / peer : 0);
    return text;
}

// The median of the rounds' own ratios (each routine's run against the curl run of
// the same round): the sides of one round run back to back, so a slow spell of the
// machine weighs on both.
double PairedRatio(const std::vector<double>& ours, const std::vector<double>& peer) {
    std::vector<double> paired;
    for (std::size_t i = 0; i < std::min(ours.size(), peer.size()); ++i) {
        if (peer[i] > 0) {
            paired.push_back(ours[i] / peer[i]);
        }
    }
    return StatsOf(paired).median;
}

// The ratio of both medians, then in brackets the paired one.
std::string Ratios(const std::vector<double>& ours, const std::vector<double>& peer) {
    char text[64];
    std::snprintf(text, sizeof text, "%s (%.2f×)",
                  Ratio(StatsOf(ours).median, StatsOf(peer).median).c_str(),
                  PairedRatio(ours, peer));
    return text;
}

// Runs each of `sides` once per round, starting each round with the next one, so
// that no side always follows the same one (a child's exit may still be freeing
// its memory when the next starts).
void RunRounds(int rounds, const std::vector<std::function<void()>>& sides) {
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < sides.size(); ++i) {
            sides[(static_cast<std::size_t>(round) + i) % sides.size()]();
        }
    }
}

double FirstNumber(const std::string& report) {
    return std::strtod(report.c_str(), nullptr);
}

// One measured side: its runs over the rounds.
struct Side {
    std::vector<double> seconds;       // fork to result in hand
    std::vector<double> innerSeconds;  // as the child itself measured it
    long maxRssKb = 0;
    bool ok = true;
    std::string report;  // the last report line

    void Add(const ChildRun& run, bool toExit = false) {
        ok = ok && run.ok;
        seconds.push_back(toExit ? run.exitSeconds : run.reportSeconds);
        innerSeconds.push_back(FirstNumber(run.report));
        maxRssKb = std::max(maxRssKb, run.maxRssKb);
        report = run.report;
    }
};

std::string SystemHugePages() {
    std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    std::getline(file, line);
    return line.empty() ? "unknown" : line;
}

bool AllOk = true;

void Check(const Side& side, const char* what) {
    if (!side.ok) {
        AllOk = false;
        std::printf("\n**%s failed or delivered damaged output**\n", what);
    }
}

// ---- request routines against curl ---------------------------------------------------------

void RunWeb(const Settings& settings, const BodyServer& server, long idleKb) {
    std::printf(
        "\n### Request routines against `curl -s -o /dev/null`\n\n"
        "Time: fork+exec to the body in hand (routines) or to curl's exit; median "
        "(min–max) of %d rounds, the three sides taking turns, each round starting with the "
        "next. Ratio: routine / curl, of the medians, and in brackets the median of each "
        "round's own ratio. Transfer alone: the median of the rounds' ratios of the times each "
        "side measured itself, from the request (for the routines: the call, curl's set-up "
        "included) to the body (curl's `time_total`), without the process's start. Peak: "
        "ru_maxrss of the child, for "
        "the routines minus the body (an idle child of the routines' side: %.1f MiB). The "
        "routines' side is tavelloq_bench_fetch, which links what the routines need, not the "
        "conversions' ICU.\n\n",
        settings.rounds, idleKb / 1024.0);
    // What each side pays before any request: loading its libraries and curl's set-up.
    Side curlIdle;
    Side routinesIdle;
    for (int round = 0; round < std::max(settings.rounds, 9); ++round) {
        curlIdle.Add(RunChild({"curl", "-s", "-o", "/dev/null", "file:///dev/null"}), true);
        routinesIdle.Add(RunChild({FetchProgramPath(), "idle"}), true);
    }
    std::printf(
        "Start-up of an idle process, fork+exec to exit, median (min–max): curl (`curl -s -o "
        "/dev/null file:///dev/null`) %s, the routines' side %s.\n\n",
        Seconds(StatsOf(curlIdle.seconds)).c_str(), Seconds(StatsOf(routinesIdle.seconds)).c_str());
    std::printf(
        "| body | framing | THP | curl | FetchViaWinHttp | ratio (paired) | FetchViaWinInet | "
        "ratio (paired) | transfer alone: WinHttp, WinInet | "
        "peak MiB: curl, WinHttp − body, WinInet − body "
        "|\n|---|---|---|---|---|---|---|---|---|---|\n");
    for (const bool hugePages : settings.hugePages) {
        for (const long megabytes : settings.sizesMb) {
            const std::size_t size = static_cast<std::size_t>(megabytes) * 1000 * 1000;
            for (const char* framing : {"length", "chunked"}) {
                std::string path = "/";  // appended piece by piece: GCC 12 at -O3 warns
                path += framing;         // falsely (-Wrestrict) about "/" + std::string
                path += '/';
                path += std::to_string(size);
                const std::string url = server.Url(path);
                Side curl;
                Side winHttp;
                Side winInet;
                const ChildOptions options{.hugePagesOff = !hugePages};
                RunRounds(settings.rounds,
                          {[&] {
                               curl.Add(RunChild(
                                   {"curl", "-s", "-o", "/dev/null", "-w", "%{time_total}\n", url},
                                   options));
                           },
                           [&] {
                               winHttp.Add(RunChild({FetchProgramPath(), "fetch", "winhttp", url,
                                                     std::to_string(size)},
                                                    options));
                           },
                           [&] {
                               winInet.Add(RunChild({FetchProgramPath(), "fetch", "wininet", url,
                                                     std::to_string(size)},
                                                    options));
                           }});
                const Stats curlTime = StatsOf(curl.seconds);
                const Stats winHttpTime = StatsOf(winHttp.seconds);
                const Stats winInetTime = StatsOf(winInet.seconds);
                const auto overBody = [size](long kb) { return (kb * 1024.0 - size) / MiB; };
                std::printf(
                    "| %ld MB | %s | %s | %s | %s | %s | %s | %s | %.2f×, %.2f× | %.1f, %.1f, %.1f "
                    "|\n",
                    megabytes, framing == std::string("length") ? "Content-Length" : "chunked",
                    hugePages ? "on" : "off", Seconds(curlTime).c_str(),
                    Seconds(winHttpTime).c_str(), Ratios(winHttp.seconds, curl.seconds).c_str(),
                    Seconds(winInetTime).c_str(), Ratios(winInet.seconds, curl.seconds).c_str(),
                    PairedRatio(winHttp.innerSeconds, curl.innerSeconds),
                    PairedRatio(winInet.innerSeconds, curl.innerSeconds), curl.maxRssKb / 1024.0,
                    overBody(winHttp.maxRssKb), overBody(winInet.maxRssKb));
                std::fflush(stdout);
                Check(curl, "curl");
                Check(winHttp, "FetchViaWinHttp");
                Check(winInet, "FetchViaWinInet");
            }
        }
    }
}

// ---- many small requests against curl ------------------------------------------------------

void RunMany(const Settings& settings, const BodyServer& server, const std::string& folder) {
    // curl gets every address in one config file and, through "Connection: close", a
    // fresh connection per request, as the routines make one per call.
    const std::string config = folder + "/small-urls.curlrc";
    {
        std::ofstream file(config);
        for (long i = 0; i < settings.count; ++i) {
            file << "url = \"" << server.Url("/small/" + std::to_string(i)) << "\"\n"
                 << "output = \"/dev/null\"\n";
        }
    }
    Side curl;
    Side winHttp;
    Side winInet;
    const std::string base = server.Url("");
    RunRounds(settings.rounds, {[&] {
                                    curl.Add(
                                        RunChild({"curl", "-s", "-K", config, "-H",
                                                  "Connection: close", "-w", "%{num_connects}\n"}),
                                        true);
                                },
                                [&] {
                                    winHttp.Add(RunChild({FetchProgramPath(), "many", "winhttp",
                                                          base, std::to_string(settings.count)}),
                                                true);
                                },
                                [&] {
                                    winInet.Add(RunChild({FetchProgramPath(), "many", "wininet",
                                                          base, std::to_string(settings.count)}),
                                                true);
                                }});
    // curl's -w line per transfer tells how many connections it opened for it.
    long curlConnections = 0;
    std::stringstream lines(curl.report);
    for (long connects = 0; lines >> connects;) {
        curlConnections += connects;
    }
    const Stats curlTime = StatsOf(curl.seconds);
    const Stats winHttpTime = StatsOf(winHttp.seconds);
    const Stats winInetTime = StatsOf(winInet.seconds);
    std::printf(
        "\n### %ld requests of %zu bytes, one connection each\n\n"
        "curl: one process given all addresses (`curl -s -K list -H \"Connection: close\"`); "
        "each routine: one process calling it %ld times. Time: fork+exec to exit, median "
        "(min–max) of %d rounds, taking turns as above; curl opened %ld connections.\n\n"
        "| curl | FetchViaWinHttp | ratio (paired) | FetchViaWinInet | ratio (paired) |\n"
        "|---|---|---|---|---|\n"
        "| %s | %s | %s | %s | %s |\n",
        settings.count, SmallBodyBytes, settings.count, settings.rounds, curlConnections,
        Seconds(curlTime).c_str(), Seconds(winHttpTime).c_str(),
        Ratios(winHttp.seconds, curl.seconds).c_str(), Seconds(winInetTime).c_str(),
        Ratios(winInet.seconds, curl.seconds).c_str());
    std::fflush(stdout);
    Check(curl, "curl");
    Check(winHttp, "FetchViaWinHttp");
    Check(winInet, "FetchViaWinInet");
}

// ---- code-page conversion against iconv ----------------------------------------------------

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

std::string AsBytes(const std::u16string& units) {
    return std::string(reinterpret_cast<const char*>(units.data()), units.size() * 2);
}

struct TextFiles {
    std::string utf8;
    std::string gbk;
    std::string utf16;
};

TextFiles MakeTextFiles(const std::string& folder, long megabytes) {
    const std::string stem = folder + "/mixed-" + std::to_string(megabytes);
    TextFiles files{stem + ".utf8", stem + ".gbk", stem + ".utf16le"};
    const std::string gbk = MixedGbkText(static_cast<std::size_t>(megabytes) * 1000 * 1000);
    WriteFile(files.gbk, gbk);
    WriteFile(files.utf8, platform::GbkToUtf8(gbk));
    WriteFile(files.utf16, AsBytes(platform::GbkToUtf16(gbk)));
    return files;
}

void RunCodePages(const Settings& settings, const std::string& folder) {
    // glibc's CP936 (the same table as its GBK) gives Windows' character for every byte
    // pair of code page 936 it knows, the euro sign at 80 included, and lacks only the
    // user-defined areas; GB18030 has those but differs at 106 other pairs.
    std::printf(
        "\n### Code-page conversion against iconv(3) (glibc, `CP936`)\n\n"
        "Mixed Chinese and ASCII text. Time: the conversion as each child measured it "
        "(input already in memory, output in a fresh buffer); median (min–max) of %d "
        "rounds; process: fork+exec to result, median. Same: both outputs byte for "
        "byte equal.\n\n"
        "| size | conversion | iconv peer | program | iconv | ratio | process ratio | same |\n"
        "|---|---|---|---|---|---|---|---|\n",
        settings.rounds);
    struct Point {
        const char* name;
        const char* from;
        const char* to;
        std::string TextFiles::*input;
    };
    const Point points[] = {
        {"Utf8ToAnsi", "UTF-8", "CP936", &TextFiles::utf8},
        {"Utf8ToGbk", "UTF-8", "CP936", &TextFiles::utf8},
        {"GbkToUtf8", "CP936", "UTF-8", &TextFiles::gbk},
        {"CodePageToUtf16/65001", "UTF-8", "UTF-16LE", &TextFiles::utf8},
        {"CodePageToUtf16/936", "CP936", "UTF-16LE", &TextFiles::gbk},
        {"GbkToUtf16", "CP936", "UTF-16LE", &TextFiles::gbk},
        {"Utf16ToCodePage/936", "UTF-16LE", "CP936", &TextFiles::utf16},
        {"Utf16ToGbk", "UTF-16LE", "CP936", &TextFiles::utf16},
        {"Utf16ToCodePage/65001", "UTF-16LE", "UTF-8", &TextFiles::utf16},
    };
    for (const long megabytes : settings.cpSizesMb) {
        const TextFiles files = MakeTextFiles(folder, megabytes);
        for (const Point& point : points) {
            Side program;
            Side iconv;
            const std::string& input = files.*point.input;
            for (int round = 0; round < settings.rounds; ++round) {
                program.Add(RunChild({SelfPath(), "--child", "convert", point.name, input}));
                iconv.Add(RunChild({SelfPath(), "--child", "iconv", point.from, point.to, input}));
            }
            const auto outputOf = [](const std::string& report) {
                return report.substr(report.find(' ') + 1);
            };
            const Stats programTime = StatsOf(program.innerSeconds);
            const Stats iconvTime = StatsOf(iconv.innerSeconds);
            const bool same = outputOf(program.report) == outputOf(iconv.report);
            std::printf("| %ld MB | %s | %s → %s | %s | %s | %s | %.2f× | %s |\n", megabytes,
                        point.name, point.from, point.to, Seconds(programTime).c_str(),
                        Seconds(iconvTime).c_str(),
                        Ratio(programTime.median, iconvTime.median).c_str(),
                        StatsOf(program.seconds).median / StatsOf(iconv.seconds).median,
                        same ? "yes" : "**no**");
            std::fflush(stdout);
            Check(program, point.name);
            Check(iconv, "iconv");
            AllOk = AllOk && same;
        }
        unlink(files.utf8.c_str());
        unlink(files.gbk.c_str());
        unlink(files.utf16.c_str());
    }
}

// ---- peak memory of the page path ----------------------------------------------------------

void RunPages(const Settings& settings, const std::string& folder, long idleKb) {
    std::printf(
        "\n### Peak memory of a page converted with Utf8ToAnsi\n\n"
        "The child reads the UTF-8 page into memory and converts it. Peak: ru_maxrss minus "
        "an idle child of this program, over the page's size; time: the conversion, median "
        "(min–max) of %d rounds.\n\n| page | peak MiB | peak / page | time |\n|---|---|---|---|\n",
        settings.rounds);
    const std::string block = platform::GbkToUtf8(MixedGbkText(std::size_t{10} << 20));
    for (const long megabytes : settings.pageSizesMb) {
        const std::size_t size = static_cast<std::size_t>(megabytes) * 1000 * 1000;
        const std::string path = folder + "/page-" + std::to_string(megabytes) + ".html";
        {
            std::ofstream file(path, std::ios::binary);
            for (std::size_t written = 0; written < size;) {
                // Whole blocks end on a character boundary; the last one is cut at ASCII.
                std::size_t count = std::min(block.size(), size - written);
                while (count < block.size() && count > 0 &&
                       static_cast<unsigned char>(block[count]) >= 0x80) {
                    --count;
                }
                if (count == 0) {
                    break;
                }
                file.write(block.data(), static_cast<std::streamsize>(count));
                written += count;
            }
        }
        Side page;
        for (int round = 0; round < settings.rounds; ++round) {
            page.Add(RunChild({SelfPath(), "--child", "page", path}));
        }
        const double peak = (page.maxRssKb - idleKb) * 1024.0;
        std::printf("| %ld MB | %.1f | **%.2f** | %s |\n", megabytes, peak / MiB,
                    peak / static_cast<double>(size), Seconds(StatsOf(page.innerSeconds)).c_str());
        std::fflush(stdout);
        Check(page, "Utf8ToAnsi");
        unlink(path.c_str());
    }
}

// ---- peak memory of the gallery page path --------------------------------------------------

// A gallery page of about `size` UTF-8 bytes: title, image count, a body of mixed text, the
// image tag at the end (so that cutting its address reads the whole page).
void WriteGalleryPage(const std::string& path, std::size_t size) {
    const std::string block = platform::GbkToUtf8(MixedGbkText(std::size_t{10} << 20));
    std::ofstream file(path, std::ios::binary);
    file << "<html><head><title>测试图集 第1页</title></head><body><h1>测试图集</h1>"
            "<p>图片数量： 36张</p><div>";
    for (std::size_t written = 0; written < size;) {
        std::size_t count = std::min(block.size(), size - written);
        while (count < block.size() && count > 0 &&
               static_cast<unsigned char>(block[count]) >= 0x80) {
            --count;  // end on a character boundary
        }
        if (count == 0) {
            break;
        }
        file.write(block.data(), static_cast<std::streamsize>(count));
        written += count;
    }
    file << "</div><img src=\"http://img.example/a/3186/1.jpg\" alt=\"测试图集\"></body></html>";
}

void RunGallery(const Settings& settings, const std::string& folder, long idleKb) {
    std::printf(
        "\n### Peak memory of the gallery page path\n\n"
        "The child runs the program's page path with the page ceiling lifted: FetchViaWinHttp "
        "from a loopback server, the conversion of FetchGalleryPage (Utf8PageToAnsi), then "
        "title, count and image address cut out. Peak: ru_maxrss minus an idle child of this "
        "program, over the page's size; time: fork+exec to the cut values, median (min–max) "
        "of %d rounds.\n\n| page | framing | peak MiB | peak / page | time |\n"
        "|---|---|---|---|---|\n",
        settings.rounds);
    BodyServer server = StartBodyServer();
    if (server.port <= 0) {
        std::fprintf(stderr, "the body server did not start\n");
        AllOk = false;
        return;
    }
    for (const long megabytes : settings.pageSizesMb) {
        const std::size_t size = static_cast<std::size_t>(megabytes) * 1000 * 1000;
        const std::string path = folder + "/gallery-" + std::to_string(megabytes) + ".html";
        WriteGalleryPage(path, size);
        for (const char* framing : {"file", "file-chunked"}) {
            // Appended piece by piece: GCC 12 at -O3 takes "/" + std::string() for an
            // overlapping copy (a false -Wrestrict).
            std::string route = "/";
            route += framing;
            route += path;
            const std::string url = server.Url(route);
            Side gallery;
            for (int round = 0; round < settings.rounds; ++round) {
                gallery.Add(RunChild(
                    {SelfPath(), "--child", "gallery", url, "测试图集", "36", "a/3186/1.jpg"}));
            }
            const double peak = (gallery.maxRssKb - idleKb) * 1024.0;
            std::printf("| %ld MB | %s | %.1f | **%.2f** | %s |\n", megabytes,
                        std::string(framing) == "file" ? "Content-Length" : "chunked", peak / MiB,
                        peak / static_cast<double>(size),
                        Seconds(StatsOf(gallery.seconds)).c_str());
            std::fflush(stdout);
            Check(gallery, "the gallery page path");
        }
        unlink(path.c_str());
    }
    server.Stop();
}

}  // namespace
}  // namespace tavelloq::bench

int main(int argc, char** argv) {
    using namespace tavelloq::bench;
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0) {
        return RunChildMode(argc, argv);
    }
    Settings settings;
    if (!ParseSettings(argc, argv, &settings)) {
        return 2;
    }
    char folderTemplate[] = "/tmp/tavelloq-bench-XXXXXX";
    const char* folder = mkdtemp(folderTemplate);
    if (folder == nullptr) {
        std::perror("mkdtemp");
        return 2;
    }
    const ChildRun idle = RunChild({SelfPath(), "--child", "idle"});
    std::printf("## tavelloq_bench\n\nTransparent huge pages of the system: %s. %d rounds.\n",
                SystemHugePages().c_str(), settings.rounds);
    std::fflush(stdout);

    if (settings.Runs("web") || settings.Runs("many")) {
        BodyServer server = StartBodyServer();
        if (server.port <= 0) {
            std::fprintf(stderr, "the body server did not start\n");
            return 2;
        }
        if (settings.Runs("web")) {
            RunWeb(settings, server, RunChild({FetchProgramPath(), "idle"}).maxRssKb);
        }
        if (settings.Runs("many")) {
            RunMany(settings, server, folder);
        }
        server.Stop();
    }
    if (settings.Runs("cp")) {
        RunCodePages(settings, folder);
    }
    if (settings.Runs("page")) {
        RunPages(settings, folder, idle.maxRssKb);
    }
    if (settings.Runs("gallery")) {
        RunGallery(settings, folder, idle.maxRssKb);
    }
    unlink((std::string(folder) + "/small-urls.curlrc").c_str());
    rmdir(folder);
    if (!AllOk) {
        std::printf("\nsome side failed or delivered damaged output\n");
        return 1;
    }
    return 0;
}
