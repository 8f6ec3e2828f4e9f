// The measured sides, each run as `tavelloq_bench --child MODE ...` in a fresh process
// (the request routines' side is tavelloq_bench_fetch, a program of its own).
// Each prints one report line as soon as its result is in hand (the parent takes the
// time of that line), then checks the result and exits 0 only when it is intact.

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "bench/bench.h"
#include "platform/codepage.h"
#include "text/encoding.h"
#include "text/text_cut.h"
#include "text/text_ops.h"
#include "web/fetch_winhttp.h"

namespace tavelloq::bench {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point started) {
    return std::chrono::duration<double>(Clock::now() - started).count();
}

void Report(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

bool ReadFile(const char* path, std::string* out) {
    const int fd = open(path, O_RDONLY);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0) {
        return false;
    }
    out->resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < out->size()) {
        const ssize_t got = read(fd, out->data() + done, out->size() - done);
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    close(fd);
    return done == out->size();
}

std::string AsBytes(const std::u16string& units) {
    return std::string(reinterpret_cast<const char*>(units.data()), units.size() * 2);
}

std::u16string AsUnits(const std::string& bytes) {
    std::u16string units(bytes.size() / 2, u'\0');
    std::memcpy(units.data(), bytes.data(), units.size() * 2);
    return units;
}

// The program's conversions by name; UTF-16 input and output are little-endian units
// without terminator (the terminating NUL unit of CodePageToUtf16 is left out of the
// output that is compared).
using Conversion = std::function<std::string(const std::string&)>;
const std::map<std::string, Conversion>& Conversions() {
    static const std::map<std::string, Conversion> conversions = {
        {"Utf8ToAnsi", [](const std::string& in) { return Utf8ToAnsi(in); }},
        {"Utf8ToGbk", [](const std::string& in) { return platform::Utf8ToGbk(in); }},
        {"GbkToUtf8", [](const std::string& in) { return platform::GbkToUtf8(in); }},
        {"CodePageToUtf16/65001",
         [](const std::string& in) {
             Bytes wide = CodePageToUtf16(in, CodePageUtf8);
             wide.resize(wide.size() - 2);
             return wide;
         }},
        {"CodePageToUtf16/936",
         [](const std::string& in) {
             Bytes wide = CodePageToUtf16(in, CodePageGbk);
             wide.resize(wide.size() - 2);
             return wide;
         }},
        {"Utf16ToCodePage/936", [](const std::string& in) { return Utf16ToCodePage(in, 936); }},
        {"Utf16ToCodePage/65001",
         [](const std::string& in) { return Utf16ToCodePage(in, CodePageUtf8); }},
    };
    return conversions;
}

// convert NAME FILE (Utf16ToGbk and GbkToUtf16 take or give a u16string, made or
// turned into bytes outside the timed part)
int ConvertChild(char** args) {
    const std::string name = args[0];
    std::string input;
    if (!ReadFile(args[1], &input)) {
        return 2;
    }
    std::string output;
    double seconds = 0;
    if (name == "Utf16ToGbk") {
        const std::u16string units = AsUnits(input);
        const auto started = Clock::now();
        output = platform::Utf16ToGbk(units);
        seconds = SecondsSince(started);
    } else if (name == "GbkToUtf16") {
        const auto started = Clock::now();
        const std::u16string units = platform::GbkToUtf16(input);
        seconds = SecondsSince(started);
        output = AsBytes(units);
    } else {
        const auto found = Conversions().find(name);
        if (found == Conversions().end()) {
            return 2;
        }
        const auto started = Clock::now();
        output = found->second(input);
        seconds = SecondsSince(started);
    }
    Report(std::to_string(seconds) + " " + std::to_string(output.size()) + " " +
           std::to_string(HashBytes(output.data(), output.size())));
    return 0;
}

// iconv FROM TO FILE: the same conversion through iconv(3), into a fresh buffer.
int IconvChild(char** args) {
    std::string input;
    if (!ReadFile(args[2], &input)) {
        return 2;
    }
    const iconv_t converter = iconv_open(args[1], args[0]);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return 2;
    }
    const auto started = Clock::now();
    const std::size_t room = input.size() * 2 + 16;
    char* const output = static_cast<char*>(std::malloc(room));
    char* in = input.data();
    std::size_t inLeft = input.size();
    char* out = output;
    std::size_t outLeft = room;
    const std::size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
    const double seconds = SecondsSince(started);
    if (result == static_cast<std::size_t>(-1)) {
        std::perror("iconv");
        return 1;
    }
    const auto size = static_cast<std::size_t>(out - output);
    Report(std::to_string(seconds) + " " + std::to_string(size) + " " +
           std::to_string(HashBytes(output, size)));
    std::free(output);
    iconv_close(converter);
    return 0;
}

// page FILE: a downloaded page converted as the page path does (the body, then Utf8ToAnsi).
int PageChild(char** args) {
    Bytes body;
    if (!ReadFile(args[0], &body)) {
        return 2;
    }
    const auto started = Clock::now();
    const Text page = Utf8ToAnsi(body);
    Report(std::to_string(SecondsSince(started)) + " " + std::to_string(page.size()));
    return page.empty() && !body.empty() ? 1 : 0;
}

// gallery URL TITLE COUNT IMAGE: the gallery page path of the program with the page
// ceiling lifted: the page through FetchViaWinHttp, converted as FetchGalleryPage does
// (Utf8PageToAnsi), then title, image count and image address cut out as LoadGallery
// and ImageUrlOfPage do. Checks the three against what the page was written with.
int GalleryChild(char** args) {
    const auto started = Clock::now();
    Text headers;
    int status = 0;
    const Text page =
        Utf8PageToAnsi(FetchViaWinHttp(args[0], {.headers = &headers,
                                                 .status = &status,
                                                 .deadline = std::chrono::milliseconds(0),
                                                 .maxBodyBytes = 0}));
    const Text title = TextBetween(page, "<h1>", "</h1>", {.caseSensitive = true});
    const Text count = TextBetween(page, platform::Utf8ToGbk("<p>图片数量： "),
                                   platform::Utf8ToGbk("张</p>"), {.caseSensitive = true});
    const Text image =
        TextBetween(page, "<img src=\"http://img.example/", "\" alt=\"" + Left(title, 8));
    Report(std::to_string(SecondsSince(started)) + " " + std::to_string(page.size()));
    if (status != 200 || title != platform::Utf8ToGbk(args[1]) || count != args[2] ||
        image != args[3]) {
        std::fprintf(stderr, "gallery: status %d, title, count or image address wrong\n", status);
        return 1;
    }
    return 0;
}

}  // namespace

int RunChildMode(int argc, char** argv) {
    // argv: tavelloq_bench --child MODE ARGS...
    if (argc < 3) {
        return 2;
    }
    const std::string mode = argv[2];
    char** args = argv + 3;
    const int count = argc - 3;
    if (mode == "convert" && count == 2) {
        return ConvertChild(args);
    }
    if (mode == "iconv" && count == 3) {
        return IconvChild(args);
    }
    if (mode == "gallery" && count == 4) {
        return GalleryChild(args);
    }
    if (mode == "page" && count == 1) {
        return PageChild(args);
    }
    if (mode == "serve") {
        return ServeInForeground();
    }
    if (mode == "idle") {
        Report("0");
        return 0;
    }
    std::fprintf(stderr, "unknown child mode %s\n", mode.c_str());
    return 2;
}

}  // namespace tavelloq::bench
