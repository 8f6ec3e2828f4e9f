/*
 * Reduces a recorded request to the header lines its caller decided. CallerLines takes each line's
 * name with NameOf, compares it with a fixed list and with the caller's own, and copies the lines
 * that match neither, in the order they arrived.
 */
#include "tests/support/wire_lines.h"

#include <algorithm>

namespace tavelloq::test_support {
namespace {

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    // The sizes are compared first because std::equal reads as many characters of `b` as `a` has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

std::string_view NameOf(std::string_view line) {
    // Without a colon, find gives npos and the whole line counts as the name.
    std::string_view name = line.substr(0, line.find(':'));
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) {
        name.remove_suffix(1);
    }
    return name;
}

}  // namespace

std::vector<std::string> CallerLines(const RecordedRequest& request,
                                     std::initializer_list<std::string_view> alsoSkip) {
    std::vector<std::string> lines;
    for (const std::string& line : request.headerLines) {
        const std::string_view name = NameOf(line);
        bool skip = false;
        for (const std::string_view added : {"Host", "Content-Length", "Connection"}) {
            skip = skip || SameNameIgnoringCase(name, added);
        }
        for (const std::string_view other : alsoSkip) {
            skip = skip || SameNameIgnoringCase(name, other);
        }
        if (!skip) {
            // Blanks around a value do not matter: "Name:" and "Name: " are one line.
            std::string_view kept = line;
            while (!kept.empty() && (kept.back() == ' ' || kept.back() == '\t')) {
                kept.remove_suffix(1);
            }
            lines.emplace_back(kept);
        }
    }
    return lines;
}

}  // namespace tavelloq::test_support
