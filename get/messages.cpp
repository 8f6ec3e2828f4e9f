/*
 * Builds a message in one pass over the pattern that the language's catalog gives. Inserted values
 * are not scanned again, so a file name containing "{1}" comes out unchanged.
 */
#include "get/messages.h"

#include <vector>

namespace tavelloq::get {

std::string Say(Language language, Message message,
                std::initializer_list<std::string_view> values) {
    const std::string_view pattern =
        language == Language::Chinese ? ChineseText(message) : EnglishText(message);
    const std::vector<std::string_view> given(values);
    std::string text;
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        // "{N}" with a single digit N names the N-th value; anything else stays as written.
        if (pattern[at] == '{' && at + 2 < pattern.size() && pattern[at + 2] == '}' &&
            pattern[at + 1] >= '1' && pattern[at + 1] <= '9') {
            // "{3}" gives index 2; with only two values given, the marker vanishes from the text.
            const auto index = static_cast<std::size_t>(pattern[at + 1] - '1');
            if (index < given.size()) {
                text += given[index];
            }
            // Moves to the closing brace; the loop's own step then passes it.
            at += 2;
            continue;
        }
        text += pattern[at];
    }
    return text;
}

}  // namespace tavelloq::get
