#pragma once
// The command line of tavelloq-get: what to fetch, where to put it and how to
// report it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "get/messages.h"

namespace tavelloq::get {

// The pages of each gallery to save, counted from 1; no `last`: to the end.
struct PageRange {
    int first = 1;
    std::optional<int> last;
};

struct GetOptions {
    std::vector<std::string> galleries;   // codes or page addresses (UTF-8); "-": standard input
    std::vector<std::string> inputFiles;  // files of galleries, one a line; "-": standard input
    std::string outputFolder = ".";
    bool overwrite = false;
    int retries = 2;
    double paceSeconds = 1.0;  // the pause after each page's requests
    bool jpgNames = false;
    bool quiet = false;
    bool json = false;
    bool list = false;
    std::optional<std::string> pageBase;  // checked: http(s), no trailing slash
    std::optional<std::string> imageBase;
    std::optional<std::string> proxy;  // "host:port"; given empty: none, whatever the environment
    std::optional<double> timeoutSeconds;  // for each request; none: the requests' own deadlines
    std::uint64_t limitRate = 0;           // bytes per second; 0: no limit
    PageRange range;
    std::optional<std::string> userAgent;  // none: the header blocks' own User-Agent lines
    std::string archiveFile;  // --archive: the record of galleries saved whole; empty: none
    bool writeInfo = false;   // an info file beside each gallery's images
    bool noConfig = false;
    bool help = false;
    bool version = false;
};

struct ParsedArguments {
    GetOptions options;
    std::string error;  // empty when the arguments are usable
};

// Reads the arguments after the program's name, getopt style: long options
// with "=VALUE" or the value as the next argument (and shortened to any prefix
// that names one alone), short ones bundled or with the value joined or next,
// "--" ends the options, a lone "-" is standard input.
ParsedArguments ParseGetArguments(const std::vector<std::string>& arguments,
                                  Language language = Language::English);

// The same onto `*options`, which hold what was read before (the defaults file):
// a value given replaces the one there, a repeatable option adds to it. Returns
// the fault, empty when the arguments are usable; a gallery need not be named.
std::string ReadArgumentsInto(const std::vector<std::string>& arguments, GetOptions* options,
                              Language language = Language::English);

// The page or image host `url` as the program uses it ("http://host[:port]",
// trailing slashes dropped), or nothing with why it is refused in `*why`.
std::optional<std::string> CheckedSiteBase(std::string_view url, Message* why);

// A proxy given as "http://host[:port][/]" or "host[:port]" as the request
// routines take it ("host:port", port 1080 when none is given, as curl does),
// or nothing with why it is refused in `*why`.
std::optional<std::string> CheckedProxy(std::string_view url, Message* why);

// The text of --help.
std::string UsageText(std::string_view pageBase, std::string_view imageBase,
                      Language language = Language::English);

}  // namespace tavelloq::get
