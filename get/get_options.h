#pragma once
// The command line of tavelloq-get: what to fetch, where to put it and how to
// report it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavelloq::get {

struct GetOptions {
    std::vector<std::string> galleries;  // codes or page addresses (UTF-8); "-": standard input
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
ParsedArguments ParseGetArguments(const std::vector<std::string>& arguments);

// The page or image host `url` as the program uses it ("http://host[:port]",
// trailing slashes dropped), or an explanation in `*error` of why it is refused.
std::optional<std::string> CheckedSiteBase(std::string_view url, std::string* error);

// The text of --help.
std::string UsageText(std::string_view pageBase, std::string_view imageBase);

}  // namespace tavelloq::get
