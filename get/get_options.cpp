#include "get/get_options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>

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

bool ParseCount(std::string_view text, int* value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return error == std::errc() && end == text.data() + text.size() && *value >= 0 && *value <= 100;
}

bool ParseSeconds(const std::string& text, double* value) {
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) {
        return false;
    }
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(*value) && *value <= 3600;
}

}  // namespace

std::optional<std::string> CheckedSiteBase(std::string_view url, std::string* error) {
    const std::string lower = LowerAscii(url);
    std::size_t schemeLength = 0;
    if (lower.rfind("http://", 0) == 0) {
        schemeLength = 7;
    } else if (lower.rfind("https://", 0) == 0) {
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

ParsedArguments ParseGetArguments(const std::vector<std::string>& arguments) {
    ParsedArguments parsed;
    GetOptions& options = parsed.options;
    auto fail = [&parsed](std::string message) {
        if (parsed.error.empty()) {
            parsed.error = std::move(message);
        }
    };

    // Options that take a value, by long name, with their short name ('\0': none).
    struct ValueOption {
        std::string_view name;
        char shortName;
        std::function<void(const std::string&)> apply;
    };
    const ValueOption valueOptions[] = {
        {"output", 'o',
         [&](const std::string& value) {
             if (value.empty()) {
                 fail("--output needs a folder");
             }
             options.outputFolder = value;
         }},
        {"retries", '\0',
         [&](const std::string& value) {
             if (!ParseCount(value, &options.retries)) {
                 fail("--retries takes a whole number from 0 to 100, not \"" + value + "\"");
             }
         }},
        {"pace", '\0',
         [&](const std::string& value) {
             if (!ParseSeconds(value, &options.paceSeconds)) {
                 fail("--pace takes seconds from 0 to 3600 (such as 1 or 0.5), not \"" + value +
                      "\"");
             }
         }},
        {"page-base", '\0',
         [&](const std::string& value) {
             std::string why;
             options.pageBase = CheckedSiteBase(value, &why);
             if (!options.pageBase) {
                 fail("--page-base \"" + value + "\" " + why);
             }
         }},
        {"image-base", '\0',
         [&](const std::string& value) {
             std::string why;
             options.imageBase = CheckedSiteBase(value, &why);
             if (!options.imageBase) {
                 fail("--image-base \"" + value + "\" " + why);
             }
         }},
    };
    struct FlagOption {
        std::string_view name;
        char shortName;
        bool* flag;
    };
    const FlagOption flagOptions[] = {
        {"overwrite", '\0', &options.overwrite}, {"jpg-names", '\0', &options.jpgNames},
        {"quiet", 'q', &options.quiet},          {"json", '\0', &options.json},
        {"list", '\0', &options.list},           {"help", 'h', &options.help},
        {"version", 'V', &options.version},
    };

    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
            options.galleries.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument.rfind("--", 0) == 0) {
            const std::size_t equals = argument.find('=');
            const std::string given =
                argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            // As getopt_long: an option may be shortened to any prefix that names it alone.
            std::vector<std::string_view> matches;
            for (const ValueOption& option : valueOptions) {
                if (option.name == given) {
                    matches = {option.name};
                    break;
                }
                if (!given.empty() && option.name.rfind(given, 0) == 0) {
                    matches.push_back(option.name);
                }
            }
            for (const FlagOption& option : flagOptions) {
                if (matches.size() == 1 && matches[0] == given) {
                    break;
                }
                if (option.name == given) {
                    matches = {option.name};
                    break;
                }
                if (!given.empty() && option.name.rfind(given, 0) == 0) {
                    matches.push_back(option.name);
                }
            }
            if (matches.size() > 1) {
                std::string names;
                for (const std::string_view match : matches) {
                    names += (names.empty() ? "--" : ", --") + std::string(match);
                }
                fail("option \"--" + given + "\" is ambiguous (" + names + ")");
                continue;
            }
            const std::string name = matches.empty() ? given : std::string(matches[0]);
            bool known = false;
            for (const ValueOption& option : valueOptions) {
                if (option.name != name) {
                    continue;
                }
                known = true;
                if (equals != std::string::npos) {
                    option.apply(argument.substr(equals + 1));
                } else if (i + 1 < arguments.size()) {
                    option.apply(arguments[++i]);
                } else {
                    fail("--" + name + " needs a value");
                }
            }
            for (const FlagOption& option : flagOptions) {
                if (option.name != name) {
                    continue;
                }
                known = true;
                if (equals != std::string::npos) {
                    fail("--" + name + " takes no value");
                }
                *option.flag = true;
            }
            if (!known) {
                fail("unknown option \"--" + name + "\"");
            }
            continue;
        }
        // Short options, bundled ("-qo DIR", "-oDIR").
        for (std::size_t at = 1; at < argument.size(); ++at) {
            const char letter = argument[at];
            bool known = false;
            for (const FlagOption& option : flagOptions) {
                if (option.shortName != '\0' && option.shortName == letter) {
                    known = true;
                    *option.flag = true;
                }
            }
            for (const ValueOption& option : valueOptions) {
                if (option.shortName == '\0' || option.shortName != letter) {
                    continue;
                }
                known = true;
                if (at + 1 < argument.size()) {
                    option.apply(argument.substr(at + 1));
                } else if (i + 1 < arguments.size()) {
                    option.apply(arguments[++i]);
                } else {
                    fail(std::string("-") + letter + " needs a value");
                }
                at = argument.size();
            }
            if (!known) {
                fail(std::string("unknown option \"-") + letter + "\"");
                break;
            }
        }
    }
    if (parsed.error.empty() && !options.help && !options.version && options.galleries.empty()) {
        fail("no gallery given");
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
        "      --overwrite       fetch every page again and replace the files\n"
        "      --retries N       ask again N times for a failed page or image (default 2),\n"
        "                        pausing longer each time, or as long as the site asks\n"
        "      --pace SECONDS    the pause after each page (default 1; 0 for none)\n"
        "      --jpg-names       name every file N.jpg, as the window program does,\n"
        "                        instead of by its image type (N.png, N.gif, ...)\n"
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
        "  -h, --help            show this text\n"
        "  -V, --version         show the version\n"
        "\n"
        "Exit status: 0 every page saved or already there; 1 some pages failed;\n"
        "2 a usage error, a gallery that could not be loaded or an output folder that\n"
        "cannot be made; 3 stopped early: a file could not be written (the summary names\n"
        "what was not tried); 130 interrupted by Ctrl-C, 143 by SIGTERM, 129 by SIGHUP\n"
        "(run again to go on).\n";
    return text;
}

}  // namespace tavelloq::get
