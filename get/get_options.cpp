/*
 * Turns argument strings into GetOptions, with a message in the user's language for the first
 * fault. A table pairs the form of each option, which the scanner needs, with a function that
 * checks the value and stores it. ReadArgumentsInto runs the scanner and then applies the matching
 * functions in order; it adds to the options it is given, so several sources can be read onto one
 * object. ParseGetArguments adds the demand for a gallery, which a single source cannot judge.
 * After a fault the options may be partly filled.
 */
#include "get/get_options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "get/messages.h"
#include "platform/option_scan.h"

namespace tavelloq::get {
namespace {

// Looks at single characters only, not at their order. Brackets and colons are in for IPv6
// addresses and ports; a slash, "@", "?" or blank is out, which refuses paths, user names and
// queries.
bool IsHostByte(char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == ':' ||
           byte == '[' || byte == ']' || byte == '_';
}

// Changes ASCII letters alone and keeps the length, so an offset found in the result also fits the
// original text.
std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& byte : lower) {
        if (byte >= 'A' && byte <= 'Z') {
            byte = static_cast<char>(byte - 'A' + 'a');
        }
    }
    return lower;
}

// The number must fill the whole text: "5x" fails because parsing stops at the x. Leading blanks
// and a plus sign are refused, a minus sign is accepted for signed types, and a number too large
// for the type is an error.
template <typename Number>
bool ParseWhole(std::string_view text, Number* value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// Takes 0 to 100, both included. The value is stored before its range is checked, so "101" is
// refused but already written.
bool ParseCount(std::string_view text, int* value) {
    return ParseWhole(text, value) && *value >= 0 && *value <= 100;
}

// Seconds as a plain decimal number (no sign, exponent or "inf"), up to `most`.
bool ParseSeconds(const std::string& text, double most, double* value) {
    // strtod alone would also accept "inf", "nan", "0x10", "1e5", signs and leading blanks;
    // letting only digits and dots through keeps them out.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) {
        return false;
    }
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    // Comparing the end refuses what the character check lets through, such as "1.2.3", where
    // strtod stops at the second dot, or a lone dot.
    return end == text.c_str() + text.size() && std::isfinite(*value) && *value <= most;
}

// "200", "500k", "1.5M": bytes per second, k and M counting 1024 and 1024².
bool ParseRate(std::string text, std::uint64_t* rate) {
    // "1.5M" gives 1.5 * 1048576 = 1572864. Only one suffix is removed, so "1kk" leaves "1k",
    // which is no number. The largest product, 1e12 * 1048576, is about 1.05e18 and still fits the
    // 64-bit result of llround.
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
    // Zero may be asked for, but not reached by rounding: "0.1" rounds to 0 and is refused, while
    // "0.5" rounds to 1 and passes.
    return number == 0 || *rate > 0;
}

// "3-10", "3-", "-10", "5": pages counted from 1, the first not after the last.
bool ParseRange(std::string_view text, PageRange* range) {
    constexpr int MostPages = 1000000;
    const std::size_t dash = text.find('-');
    // Filled apart from *range, which therefore stays as it was when the text is refused. An
    // omitted first page keeps the default of PageRange, an omitted last page leaves last unset.
    PageRange read;
    const std::string_view first = text.substr(0, dash);
    if (dash == std::string_view::npos) {
        if (!ParseWhole(first, &read.first)) {
            return false;
        }
        // A single number is a range of one page: "5" becomes 5 to 5.
        read.last = read.first;
    } else {
        const std::string_view last = text.substr(dash + 1);
        if (first.empty() && last.empty()) {
            return false;
        }
        if (!first.empty() && !ParseWhole(first, &read.first)) {
            return false;
        }
        // emplace creates the value that ParseWhole then fills. Only the first dash splits, so
        // "3-5-7" fails here on "5-7".
        if (!last.empty() && !ParseWhole(last, &read.last.emplace())) {
            return false;
        }
    }
    // Numbers with a sign can get this far: "--5" reads as a last page of -5 and is refused for
    // being before the first.
    if (read.first < 1 || read.first > MostPages ||
        (read.last && (*read.last < read.first || *read.last > MostPages))) {
        return false;
    }
    *range = read;
    return true;
}

// What one option does to the options read so far; returns the fault, empty when none.
using Apply = std::string (*)(const std::string& value, GetOptions* options, Language language);

// The form is handed to the scanner and apply runs on what it found; the position in Rules ties
// the two together.
struct OptionRule {
    platform::OptionForm form;
    Apply apply;
};

// Every option. Long names that begin alike are listed in the order a fault
// about a shortened name should name them.
const OptionRule Rules[] = {
    {{"output", 'o', true},
     [](const std::string& value, GetOptions* options, Language language) -> std::string {
         // Given again, the later folder replaces the earlier one.
         options->outputFolder = value;
         return value.empty() ? Say(language, Message::OutputNeedsFolder) : "";
     }},
    {{"input-file", 'i', true},
     [](const std::string& value, GetOptions* options, Language language) -> std::string {
         // Given again, the files add up in the order they were named.
         options->inputFiles.push_back(value);
         return value.empty() ? Say(language, Message::InputFileNeedsFile) : "";
     }},
    {{"overwrite"},
     [](const std::string&, GetOptions* options, Language) -> std::string {
         // The switches in this table can only be turned on; no option here clears one that was
         // set before on the same object.
         options->overwrite = true;
         return {};
     }},
    {{"retries", '\0', true},
     [](const std::string& value, GetOptions* options, Language language) -> std::string {
         return ParseCount(value, &options->retries)
                    ? ""
                    : Say(language, Message::RetriesRefused, {value});
     }},
    {{"pace", '\0', true},
     [](const std::string& value, GetOptions* options, Language language) -> std::string {
         // Zero is accepted here, unlike for the timeout; the limit is one hour.
         return ParseSeconds(value, 3600, &options->paceSeconds)
                    ? ""
                    : Say(language, Message::PaceRefused, {value});
     }},
    {{"page-base", '\0', true},
     [](const std::string& value, GetOptions* options, Language language) -> std::string {
         // CheckedSiteBase sets why only when it refuses, and it is read only in that case.
         Message why{};
         options->pageBase = CheckedSiteBase(value, &why);
         return options->pageBase ? ""
                                  : Say(language, Message::SiteBaseRefused,
                                        {"--page-base", value, Say(language, why)});
     }},
    {{"image-base", '\0', true},
     [](const std::string& value, GetOptions* options, Language language) -> std::string {
         Message why{};
         options->imageBase = CheckedSiteBase(value, &why);
         return options->imageBase ? ""
                                   : Say(language, Message::SiteBaseRefused,
                                         {"--image-base", value, Say(language, why)});
     }},
    {{"proxy", '\0', true},
     [](const std::string& value, GetOptions* options, Language language) -> std::string {
         // An empty value has to be caught here, since CheckedProxy would refuse it as naming no
         // host. It stores an empty string, which can be told from a proxy that was never set.
         if (value.empty()) {
             options->proxy = "";
             return {};
         }
         Message why{};
         options->proxy = CheckedProxy(value, &why);
         return options->proxy ? ""
                               : Say(language, Message::ProxyRefused, {value, Say(language, why)});
     }},
    {{"timeout", '\0', true},
     [](const std::string& value, GetOptions* options, Language language) -> std::string {
         // Read into a local first, so that a refused value leaves timeoutSeconds alone. The limit
         // is one day, and zero is refused.
         double seconds = 0;
         if (!ParseSeconds(value, 86400, &seconds) || seconds <= 0) {
             return Say(language, Message::TimeoutRefused, {value});
         }
         options->timeoutSeconds = seconds;
         return {};
     }},
    {{"limit-rate", '\0', true},
     [](const std::string& value, GetOptions* options, Language language) -> std::string {
         return ParseRate(value, &options->limitRate)
                    ? ""
                    : Say(language, Message::LimitRateRefused, {value});
     }},
    {{"range", '\0', true},
     [](const std::string& value, GetOptions* options, Language language) -> std::string {
         return ParseRange(value, &options->range) ? ""
                                                   : Say(language, Message::RangeRefused, {value});
     }},
    {{"user-agent", '\0', true},
     [](const std::string& value, GetOptions* options, Language language) -> std::string {
         // The value becomes a header line: a line break in it would add lines of its own.
         if (value.find_first_of("\r\n") != std::string::npos) {
             return Say(language, Message::UserAgentNotOneLine);
         }
         // An empty value takes back a user agent set earlier on the same options.
         options->userAgent = value.empty() ? std::nullopt : std::optional(value);
         return {};
     }},
    {{"archive", '\0', true},
     [](const std::string& value, GetOptions* options, Language language) -> std::string {
         options->archiveFile = value;
         return value.empty() ? Say(language, Message::ArchiveNeedsFile) : "";
     }},
    {{"write-info"},
     [](const std::string&, GetOptions* options, Language) -> std::string {
         options->writeInfo = true;
         return {};
     }},
    {{"jpg-names"},
     [](const std::string&, GetOptions* options, Language) -> std::string {
         options->jpgNames = true;
         return {};
     }},
    {{"quiet", 'q'},
     [](const std::string&, GetOptions* options, Language) -> std::string {
         options->quiet = true;
         return {};
     }},
    {{"json"},
     [](const std::string&, GetOptions* options, Language) -> std::string {
         options->json = true;
         return {};
     }},
    {{"list"},
     [](const std::string&, GetOptions* options, Language) -> std::string {
         options->list = true;
         return {};
     }},
    {{"no-config"},
     [](const std::string&, GetOptions* options, Language) -> std::string {
         options->noConfig = true;
         return {};
     }},
    {{"help", 'h'},
     [](const std::string&, GetOptions* options, Language) -> std::string {
         options->help = true;
         return {};
     }},
    {{"version", 'V'},
     [](const std::string&, GetOptions* options, Language) -> std::string {
         options->version = true;
         return {};
     }},
};

// Words a scanner fault for the user. For an ambiguous name the candidates are joined in the order
// the scanner gives, as in "--pace, --page-base".
std::string FaultText(const platform::OptionFault& fault, Language language) {
    using Kind = platform::OptionFault::Kind;
    switch (fault.kind) {
        case Kind::Ambiguous: {
            std::string names;
            for (const std::string_view name : fault.candidates) {
                names += (names.empty() ? "--" : ", --") + std::string(name);
            }
            return Say(language, Message::AmbiguousOption, {fault.option, names});
        }
        case Kind::TakesNoValue:
            return Say(language, Message::OptionTakesNoValue, {fault.option});
        case Kind::NeedsValue:
            return Say(language, Message::OptionNeedsValue, {fault.option});
        case Kind::Unknown:
            break;
    }
    return Say(language, Message::UnknownOption, {fault.option});
}

}  // namespace

std::optional<std::string> CheckedSiteBase(std::string_view url, Message* why) {
    const std::string lower = LowerAscii(url);
    std::size_t schemeLength = 0;
    if (lower.starts_with("http://")) {
        schemeLength = 7;
    } else if (lower.starts_with("https://")) {
        schemeLength = 8;
    } else {
        *why = Message::NotAnHttpAddress;
        return std::nullopt;
    }
    std::string_view base = url;
    while (base.size() > schemeLength && base.back() == '/') {
        base.remove_suffix(1);
    }
    const std::string_view host = base.substr(schemeLength);
    if (host.empty()) {
        *why = Message::NamesNoHost;
        return std::nullopt;
    }
    // Trailing slashes are gone by now, so a slash found here means a path, which a base may not
    // have.
    for (const char byte : host) {
        if (!IsHostByte(byte)) {
            *why = Message::NotSchemeAndHost;
            return std::nullopt;
        }
    }
    return std::string(lower.substr(0, schemeLength)) + std::string(host);
}

std::optional<std::string> CheckedProxy(std::string_view url, Message* why) {
    std::string_view hostPort = url;
    if (const std::size_t scheme = url.find("://"); scheme != std::string_view::npos) {
        if (LowerAscii(url.substr(0, scheme)) != "http") {
            *why = Message::ProxyNotHttp;
            return std::nullopt;
        }
        hostPort = url.substr(scheme + 3);
    }
    while (!hostPort.empty() && hostPort.back() == '/') {
        hostPort.remove_suffix(1);
    }
    // A text such as ":3128" has a port but no host.
    if (hostPort.empty() || hostPort.front() == ':') {
        *why = Message::NamesNoHost;
        return std::nullopt;
    }
    for (const char byte : hostPort) {
        if (!IsHostByte(byte)) {
            *why = Message::ProxyNotHostAndPort;
            return std::nullopt;
        }
    }
    // The port follows the last colon after a bracketed IPv6 address, if any.
    const std::size_t bracket = hostPort.rfind(']');
    // In "[::1]" the last colon is at 2, before the bracket at 4, so it belongs to the address and
    // the default port is added. In "[::1]:8080" it is at 5 and starts the port.
    const std::size_t colon = hostPort.rfind(':');
    const bool hasPort =
        colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket);
    if (!hasPort) {
        return std::string(hostPort) + ":1080";
    }
    int port = 0;
    // An empty port, as in "box:", fails in ParseWhole and gets the same message as one out of
    // range.
    if (!ParseWhole(hostPort.substr(colon + 1), &port) || port < 1 || port > 65535) {
        *why = Message::ProxyPortOutOfRange;
        return std::nullopt;
    }
    return std::string(hostPort);
}

// Shared by the command line and the defaults file, whose reader passes one line at a time.
// Returns the first fault, or an empty string.
std::string ReadArgumentsInto(const std::vector<std::string>& arguments, GetOptions* options,
                              Language language) {
    // Built in the order of Rules, because the form index in each scanned option is used below to
    // pick its rule.
    std::vector<platform::OptionForm> forms;
    for (const OptionRule& rule : Rules) {
        forms.push_back(rule.form);
    }
    const platform::OptionScan scan = platform::ScanOptions(arguments, forms);
    // The options before a fault are still taken, so that its message is the
    // first one the user meets, whatever follows.
    for (const platform::ScannedOption& option : scan.options) {
        // A switch comes without a value and gets an empty string, which its function ignores.
        if (std::string fault =
                Rules[option.form].apply(option.value.value_or(""), options, language);
            !fault.empty()) {
            return fault;
        }
    }
    if (scan.fault) {
        return FaultText(*scan.fault, language);
    }
    // Reached only without a fault, so a bad line adds no galleries. ReadLine in the defaults file
    // compares the size of this list before and after the call to notice stray operands.
    options->galleries.insert(options->galleries.end(), scan.operands.begin(), scan.operands.end());
    return {};
}

ParsedArguments ParseGetArguments(const std::vector<std::string>& arguments, Language language) {
    ParsedArguments parsed;
    GetOptions& options = parsed.options;
    parsed.error = ReadArgumentsInto(arguments, &options, language);
    // Help and version need no gallery. A fault found earlier is kept, not replaced by this
    // message.
    if (parsed.error.empty() && !options.help && !options.version && options.galleries.empty() &&
        options.inputFiles.empty()) {
        parsed.error = Say(language, Message::NoGalleryGiven);
    }
    return parsed;
}

std::string UsageText(std::string_view pageBase, std::string_view imageBase, Language language) {
    return Say(language, Message::Usage, {pageBase, imageBase});
}

}  // namespace tavelloq::get
