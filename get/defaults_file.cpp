#include "get/defaults_file.h"

#include <vector>

namespace tavelloq::get {
namespace {

constexpr std::string_view Blanks = " \t\r";

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

// Why `line` is not an option line; empty when it is one, read onto `*options`.
std::string ReadLine(std::string_view line, GetOptions* options, Language language) {
    if (!line.starts_with("--") || line == "--") {
        return Say(language, Message::DefaultsLineNotAnOption, {line});
    }
    // The value is the whole rest of the line, so that it may hold blanks
    // (a user agent) without any quoting.
    const std::size_t blank = line.find_first_of(Blanks);
    std::vector<std::string> arguments{std::string(line.substr(0, blank))};
    if (blank != std::string_view::npos) {
        arguments.emplace_back(Trimmed(line.substr(blank)));
    }
    const std::size_t galleries = options->galleries.size();
    std::string fault = ReadArgumentsInto(arguments, options, language);
    if (fault.empty() && options->galleries.size() != galleries) {
        fault = Say(language, Message::OptionTakesNoValue, {arguments[0]});
    }
    return fault;
}

}  // namespace

std::string ReadDefaultsInto(std::string_view text, const std::string& fileName,
                             GetOptions* options, Language language) {
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++number;
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (std::string fault = ReadLine(line, options, language); !fault.empty()) {
            return fileName + ":" + std::to_string(number) + ": " + fault;
        }
    }
    return {};
}

}  // namespace tavelloq::get
