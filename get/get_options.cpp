#include "get/get_options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/option_scan.h"

namespace tavelloq::get {
namespace {

bool IsHostByte(char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == ':' ||
           byte == '[' || byte == ']' || byte == '_';
}

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& byte : lower) {
        if (byte >= 'A' && byte <= 'Z') {
            byte = static_cast<char>(byte - 'A' + 'a');
        }
    }
    return lower;
}

template <typename Number>
bool ParseWhole(std::string_view text, Number* value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

bool ParseCount(std::string_view text, int* value) {
    return ParseWhole(text, value) && *value >= 0 && *value <= 100;
}

// Seconds as a plain decimal number (no sign, exponent or "inf"), up to `most`.
bool ParseSeconds(const std::string& text, double most, double* value) {
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) {
        return false;
    }
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(*value) && *value <= most;
}

// "200", "500k", "1.5M": bytes per second, k and M counting 1024 and 1024².
bool ParseRate(std::string text, std::uint64_t* rate) {
    double unit = 1;
    if (!text.empty() && (text.back() == 'k' || text.back() == 'K')) {
        unit = 1024;
        text.pop_back();
    } else if (!text.empty() && (text.back() == 'm' || text.back() == 'M')) {
        unit = 1024.0 * 1024;
        text.pop_back();
    }
    double number = 0;
    // A terabyte a second is more than any link: the ceiling keeps the product finite.
    if (!ParseSeconds(text, 1e12, &number)) {
        return false;
    }
    *rate = static_cast<std::uint64_t>(std::llround(number * unit));
    return number == 0 || *rate > 0;
}

// "3-10", "3-", "-10", "5": pages counted from 1, the first not after the last.
bool ParseRange(std::string_view text, PageRange* range) {
    constexpr int MostPages = 1000000;
    const std::size_t dash = text.find('-');
    PageRange read;
    const std::string_view first = text.substr(0, dash);
    if (dash == std::string_view::npos) {
        if (!ParseWhole(first, &read.first)) {
            return false;
        }
        read.last = read.first;
    } else {
        const std::string_view last = text.substr(dash + 1);
        if (first.empty() && last.empty()) {
            return false;
        }
        if (!first.empty() && !ParseWhole(first, &read.first)) {
            return false;
        }
        if (!last.empty() && !ParseWhole(last, &read.last.emplace())) {
            return false;
        }
    }
    if (read.first < 1 || read.first > MostPages ||
        (read.last && (*read.last < read.first || *read.last > MostPages))) {
        return false;
    }
    *range = read;
    return true;
}

// What one option does to the options read so far; returns the fault, empty when none.
using Apply = std::string (*)(const std::string& value, GetOptions* options);

struct OptionRule {
    platform::OptionSpec spec;
    Apply apply;
};

// Every option. Long names that begin alike are listed in the order a fault
// about a shortened name should name them.
const OptionRule Rules[] = {
    {{"output", 'o', true},
     [](const std::string& value, GetOptions* options) -> std::string {
         options->outputFolder = value;
         return value.empty() ? "--output needs a folder" : "";
     }},
    {{"input-file", 'i', true},
     [](const std::string& value, GetOptions* options) -> std::string {
         options->inputFiles.push_back(value);
         return value.empty() ? "--input-file needs a file (or - for standard input)" : "";
     }},
    {{"overwrite"},
     [](const std::string&, GetOptions* options) -> std::string {
         options->overwrite = true;
         return {};
     }},
    {{"retries", '\0', true},
     [](const std::string& value, GetOptions* options) -> std::string {
         return ParseCount(value, &options->retries)
                    ? ""
                    : "--retries takes a whole number from 0 to 100, not \"" + value + "\"";
     }},
    {{"pace", '\0', true},
     [](const std::string& value, GetOptions* options) -> std::string {
         return ParseSeconds(value, 3600, &options->paceSeconds)
                    ? ""
                    : "--pace takes seconds from 0 to 3600 (such as 1 or 0.5), not \"" + value +
                          "\"";
     }},
    {{"page-base", '\0', true},
     [](const std::string& value, GetOptions* options) -> std::string {
         std::string why;
         options->pageBase = CheckedSiteBase(value, &why);
         return options->pageBase ? "" : "--page-base \"" + value + "\" " + why;
     }},
    {{"image-base", '\0', true},
     [](const std::string& value, GetOptions* options) -> std::string {
         std::string why;
         options->imageBase = CheckedSiteBase(value, &why);
         return options->imageBase ? "" : "--image-base \"" + value + "\" " + why;
     }},
    {{"proxy", '\0', true},
     [](const std::string& value, GetOptions* options) -> std::string {
         if (value.empty()) {
             options->proxy = "";
             return {};
         }
         std::string why;
         options->proxy = CheckedProxy(value, &why);
         return options->proxy ? "" : "--proxy \"" + value + "\" " + why;
     }},
    {{"timeout", '\0', true},
     [](const std::string& value, GetOptions* options) -> std::string {
         double seconds = 0;
         if (!ParseSeconds(value, 86400, &seconds) || seconds <= 0) {
             return "--timeout takes seconds above 0 up to 86400 (such as 30 or 2.5), not \"" +
                    value + "\"";
         }
         options->timeoutSeconds = seconds;
         return {};
     }},
    {{"limit-rate", '\0', true},
     [](const std::string& value, GetOptions* options) -> std::string {
         return ParseRate(value, &options->limitRate)
                    ? ""
                    : "--limit-rate takes bytes per second (such as 200k or 1.5M; 0 for no "
                      "limit), not \"" +
                          value + "\"";
     }},
    {{"range", '\0', true},
     [](const std::string& value, GetOptions* options) -> std::string {
         return ParseRange(value, &options->range)
                    ? ""
                    : "--range takes pages such as 3-10, 3-, -10 or 5 (the first not after the "
                      "last), not \"" +
                          value + "\"";
     }},
    {{"user-agent", '\0', true},
     [](const std::string& value, GetOptions* options) -> std::string {
         // The value becomes a header line: a line break in it would add lines of its own.
         if (value.find_first_of("\r\n") != std::string::npos) {
             return "--user-agent must be one line";
         }
         options->userAgent = value.empty() ? std::nullopt : std::optional(value);
         return {};
     }},
    {{"archive", '\0', true},
     [](const std::string& value, GetOptions* options) -> std::string {
         options->archiveFile = value;
         return value.empty() ? "--archive needs a file" : "";
     }},
    {{"write-info"},
     [](const std::string&, GetOptions* options) -> std::string {
         options->writeInfo = true;
         return {};
     }},
    {{"jpg-names"},
     [](const std::string&, GetOptions* options) -> std::string {
         options->jpgNames = true;
         return {};
     }},
    {{"quiet", 'q'},
     [](const std::string&, GetOptions* options) -> std::string {
         options->quiet = true;
         return {};
     }},
    {{"json"},
     [](const std::string&, GetOptions* options) -> std::string {
         options->json = true;
         return {};
     }},
    {{"list"},
     [](const std::string&, GetOptions* options) -> std::string {
         options->list = true;
         return {};
     }},
    {{"no-config"},
     [](const std::string&, GetOptions* options) -> std::string {
         options->noConfig = true;
         return {};
     }},
    {{"help", 'h'},
     [](const std::string&, GetOptions* options) -> std::string {
         options->help = true;
         return {};
     }},
    {{"version", 'V'},
     [](const std::string&, GetOptions* options) -> std::string {
         options->version = true;
         return {};
     }},
};

std::string FaultText(const platform::OptionFault& fault) {
    using Kind = platform::OptionFault::Kind;
    switch (fault.kind) {
        case Kind::Ambiguous: {
            std::string names;
            for (const std::string_view name : fault.candidates) {
                names += (names.empty() ? "--" : ", --") + std::string(name);
            }
            return "option \"" + fault.option + "\" is ambiguous (" + names + ")";
        }
        case Kind::TakesNoValue:
            return fault.option + " takes no value";
        case Kind::NeedsValue:
            return fault.option + " needs a value";
        case Kind::Unknown:
            break;
    }
    return "unknown option \"" + fault.option + "\"";
}

}  // namespace

std::optional<std::string> CheckedSiteBase(std::string_view url, std::string* error) {
    const std::string lower = LowerAscii(url);
    std::size_t schemeLength = 0;
    if (lower.starts_with("http://")) {
        schemeLength = 7;
    } else if (lower.starts_with("https://")) {
        schemeLength = 8;
    } else {
        *error = "is not an http:// or https:// address";
        return std::nullopt;
    }
    std::string_view base = url;
    while (base.size() > schemeLength && base.back() == '/') {
        base.remove_suffix(1);
    }
    const std::string_view host = base.substr(schemeLength);
    if (host.empty()) {
        *error = "names no host";
        return std::nullopt;
    }
    for (const char byte : host) {
        if (!IsHostByte(byte)) {
            *error = "must be a scheme and a host (with an optional port), without a path";
            return std::nullopt;
        }
    }
    return std::string(lower.substr(0, schemeLength)) + std::string(host);
}

std::optional<std::string> CheckedProxy(std::string_view url, std::string* error) {
    std::string_view hostPort = url;
    if (const std::size_t scheme = url.find("://"); scheme != std::string_view::npos) {
        if (LowerAscii(url.substr(0, scheme)) != "http") {
            *error = "is not an http:// proxy (the only kind the requests can use)";
            return std::nullopt;
        }
        hostPort = url.substr(scheme + 3);
    }
    while (!hostPort.empty() && hostPort.back() == '/') {
        hostPort.remove_suffix(1);
    }
    if (hostPort.empty() || hostPort.front() == ':') {
        *error = "names no host";
        return std::nullopt;
    }
    for (const char byte : hostPort) {
        if (!IsHostByte(byte)) {
            *error = "must be a host with an optional port (no user, password or path)";
            return std::nullopt;
        }
    }
    // The port follows the last colon after a bracketed IPv6 address, if any.
    const std::size_t bracket = hostPort.rfind(']');
    const std::size_t colon = hostPort.rfind(':');
    const bool hasPort =
        colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket);
    if (!hasPort) {
        return std::string(hostPort) + ":1080";
    }
    int port = 0;
    if (!ParseWhole(hostPort.substr(colon + 1), &port) || port < 1 || port > 65535) {
        *error = "has no port from 1 to 65535";
        return std::nullopt;
    }
    return std::string(hostPort);
}

std::string ReadArgumentsInto(const std::vector<std::string>& arguments, GetOptions* options) {
    std::vector<platform::OptionSpec> specs;
    for (const OptionRule& rule : Rules) {
        specs.push_back(rule.spec);
    }
    const platform::OptionScan scan = platform::ScanOptions(arguments, specs);
    // The options before a fault are still taken, so that its message is the
    // first one the user meets, whatever follows.
    for (const platform::ScannedOption& option : scan.options) {
        if (std::string fault = Rules[option.spec].apply(option.value.value_or(""), options);
            !fault.empty()) {
            return fault;
        }
    }
    if (scan.fault) {
        return FaultText(*scan.fault);
    }
    options->galleries.insert(options->galleries.end(), scan.operands.begin(), scan.operands.end());
    return {};
}

ParsedArguments ParseGetArguments(const std::vector<std::string>& arguments) {
    ParsedArguments parsed;
    GetOptions& options = parsed.options;
    parsed.error = ReadArgumentsInto(arguments, &options);
    if (parsed.error.empty() && !options.help && !options.version && options.galleries.empty() &&
        options.inputFiles.empty()) {
        parsed.error = "no gallery given";
    }
    return parsed;
}

std::string UsageText(std::string_view pageBase, std::string_view imageBase) {
    std::string text =
        "Usage: tavelloq-get [OPTIONS] GALLERY...\n"
        "Saves every image of each GALLERY (a gallery code such as 3186, or a page address\n"
        "such as PAGE_BASE/item/3186.html; \"-\" reads them from standard input, one per line)\n"
        "as DIR/Murevo/<gallery title>/<page>.<type>, one page a second. Pages whose file is\n"
        "already there are skipped, so a second run goes on where the first stopped.\n"
        "\n"
        "Options:\n"
        "  -o, --output DIR      save below DIR (default: the current folder)\n"
        "  -i, --input-file FILE read galleries from FILE too, one a line (blank lines\n"
        "                        and lines starting with # left out; - standard input);\n"
        "                        may be given more than once\n"
        "      --overwrite       fetch every page again and replace the files\n"
        "      --retries N       ask again N times for a failed page or image (default 2),\n"
        "                        pausing longer each time, or as long as the site asks\n"
        "      --pace SECONDS    the pause after each page (default 1; 0 for none)\n"
        "      --range PAGES     save only these pages of each gallery: 3-10 (pages 3 to\n"
        "                        10), 3- (3 to the last), -10 (1 to 10), 5 (page 5 alone)\n"
        "      --jpg-names       name every file N.jpg, as the window program does,\n"
        "                        instead of by its image type (N.png, N.gif, ...)\n"
        "      --archive FILE    skip, without a request, each gallery that FILE names,\n"
        "                        and add to it each gallery saved whole\n"
        "      --write-info      write info.json beside each gallery's images: the\n"
        "                        gallery, each page's addresses and file\n"
        "  -q, --quiet           report only errors and failed pages\n"
        "      --json            report on standard output, one JSON object per event\n"
        "      --list            print each gallery's title, image count and page\n"
        "                        addresses; download nothing\n"
        "      --page-base URL   the site's page host (default: ";
    text += pageBase;
    text +=
        ")\n"
        "      --image-base URL  the site's image host (default: ";
    text += imageBase;
    text +=
        ")\n"
        "      --proxy URL       send every request through the http:// proxy URL\n"
        "                        (\"\": none); without it the environment's http_proxy,\n"
        "                        https_proxy, ALL_PROXY and no_proxy apply, as for curl\n"
        "      --timeout SECONDS give up a request after SECONDS (default: 60 for a\n"
        "                        page, 300 for an image)\n"
        "      --limit-rate RATE at most RATE bytes a second on average (k: 1024,\n"
        "                        M: 1024*1024; such as 200k)\n"
        "      --user-agent TEXT send TEXT as the User-Agent of every request\n"
        "      --no-config       ignore the defaults file\n"
        "  -h, --help            show this text\n"
        "  -V, --version         show the version\n"
        "\n"
        "Defaults file: get.conf in $XDG_CONFIG_HOME/tavelloq (else ~/.config/tavelloq;\n"
        "%APPDATA%\\Tavelloq on Windows) holds long options one a line, as on the command\n"
        "line (--retries 5; the value is the rest of the line); # starts a comment line.\n"
        "The command line overrides it.\n"
        "\n"
        "Exit status: 0 every page saved or already there; 1 some pages failed;\n"
        "2 a usage error, a gallery that could not be loaded or an output folder that\n"
        "cannot be made; 3 stopped early: a file could not be written (the summary names\n"
        "what was not tried); 130 interrupted by Ctrl-C, 143 by SIGTERM, 129 by SIGHUP\n"
        "(run again to go on).\n"
        "\n"
        "Examples:\n"
        "  tavelloq-get -o ~/Pictures 3186 7284   save two galleries below ~/Pictures\n"
        "  tavelloq-get -i wanted.txt --retries 5 --json > events.jsonl\n"
        "                                         every gallery of a list, as JSON events\n"
        "  tavelloq-get --range 1-3 --pace 0 42   the first three pages at once\n";
    return text;
}

}  // namespace tavelloq::get
