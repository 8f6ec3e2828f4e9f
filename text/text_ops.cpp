#include "text/text_ops.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace tavelloq {
namespace {

constexpr unsigned char FullWidthSpaceByte = 0xA1;  // the full-width space is A1 A1

bool IsLeadByte(char c) {
    return static_cast<unsigned char>(c) >= 0x80;
}

// Bytes of the character that starts at `i`: two for a lead byte with a byte after
// it, one otherwise (an ASCII byte, or a lone lead byte at the very end).
size_t CharLength(std::string_view text, size_t i) {
    return IsLeadByte(text[i]) && i + 1 < text.size() ? 2 : 1;
}

char FoldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `part` matches `text` at byte `at`. Case folding touches single-byte
// characters only: a lead byte and the byte after it are always compared exactly,
// so the second byte of a double-byte character never matches as a letter.
bool MatchesAt(std::string_view text, size_t at, std::string_view part, bool ignoreCase) {
    if (part.size() > text.size() - at)
        return false;
    if (!ignoreCase)
        return text.compare(at, part.size(), part) == 0;
    for (size_t k = 0; k < part.size();) {
        if (IsLeadByte(part[k])) {
            if (text[at + k] != part[k])
                return false;
            if (k + 1 < part.size() && text[at + k + 1] != part[k + 1])
                return false;
            k += 2;
        } else {
            if (FoldAscii(text[at + k]) != FoldAscii(part[k]))
                return false;
            ++k;
        }
    }
    return true;
}

// Is `i` the full-width or ASCII space? Returns its length, 0 when not a space.
size_t SpaceLengthAt(std::string_view text, size_t i) {
    if (text[i] == ' ')
        return 1;
    if (static_cast<unsigned char>(text[i]) == FullWidthSpaceByte && i + 1 < text.size() &&
        static_cast<unsigned char>(text[i + 1]) == FullWidthSpaceByte)
        return 2;
    return 0;
}

// The position of the first character at or after `i` that is not a space.
size_t SkipSpaces(std::string_view text, size_t i) {
    while (i < text.size()) {
        const size_t space = SpaceLengthAt(text, i);
        if (space == 0)
            break;
        i += space;
    }
    return i;
}

template <typename ByteMap>
Text MapSingleByteChars(std::string_view text, ByteMap map) {
    Text out(text);
    for (size_t i = 0; i < out.size();) {
        size_t len = CharLength(out, i);
        if (len == 1)
            out[i] = map(out[i]);
        i += len;
    }
    return out;
}

}  // namespace

int Find(std::string_view text, std::string_view part, SearchOptions options) {
    const size_t begin = options.start <= 0 ? 0 : static_cast<size_t>(options.start) - 1;
    if (begin >= text.size())
        return -1;
    if (part.empty())
        return 1;
    for (size_t i = begin; i < text.size(); i += CharLength(text, i)) {
        if (MatchesAt(text, i, part, options.ignoreCase))
            return static_cast<int>(i) + 1;
    }
    return -1;
}

int FindBackward(std::string_view text, std::string_view part, BackwardSearchOptions options) {
    // A match must end before this byte index; a start beyond the end means the whole text.
    size_t limit = text.size();
    if (options.start) {
        const int start = *options.start;
        if (start <= 1)
            return -1;
        limit = std::min(limit, static_cast<size_t>(start) - 1);
    }
    if (limit == 0)
        return -1;
    if (part.empty())
        return 1;
    if (part.size() > limit)
        return -1;
    // Character starts can only be told walking forward, so walk forward and keep the last match.
    int last = -1;
    for (size_t i = 0; i + part.size() <= limit; i += CharLength(text, i)) {
        if (MatchesAt(text, i, part, options.ignoreCase))
            last = static_cast<int>(i) + 1;
    }
    return last;
}

Text Left(std::string_view text, int count) {
    if (count <= 0)
        return {};
    return Text(text.substr(0, static_cast<size_t>(count)));
}

Text Right(std::string_view text, int count) {
    if (count <= 0)
        return {};
    const size_t n = std::min(text.size(), static_cast<size_t>(count));
    return Text(text.substr(text.size() - n));
}

Text Middle(std::string_view text, int position, int count) {
    if (count <= 0 || position < 1 || static_cast<size_t>(position) > text.size())
        return {};
    return Text(text.substr(static_cast<size_t>(position) - 1, static_cast<size_t>(count)));
}

TextArray Split(std::string_view text, std::string_view delimiter, SplitOptions options) {
    TextArray pieces;
    const size_t limit =
        options.maxCount ? (*options.maxCount <= 0 ? 0 : *options.maxCount) : SIZE_MAX;
    if (text.empty() || limit == 0)
        return pieces;
    if (delimiter.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    size_t from = 0;
    while (from < text.size() && pieces.size() < limit) {
        const int at = Find(text, delimiter, {.start = static_cast<int>(from) + 1});
        if (at == -1) {
            pieces.emplace_back(text.substr(from));
            break;
        }
        const size_t end = static_cast<size_t>(at) - 1;
        pieces.emplace_back(text.substr(from, end - from));
        from = end + delimiter.size();
    }
    return pieces;
}

Text Replace(std::string_view text, std::string_view part, std::string_view replacement,
             ReplaceOptions options) {
    const size_t begin = options.start <= 0 ? 0 : static_cast<size_t>(options.start) - 1;
    if (text.empty() || part.empty() || begin >= text.size())
        return Text(text);
    if (options.count && *options.count <= 0)
        return Text(text);
    int remaining = options.count.value_or(INT_MAX);

    Text out(text.substr(0, begin));
    out.reserve(text.size());
    for (size_t i = begin; i < text.size();) {
        if (remaining > 0 && MatchesAt(text, i, part, !options.caseSensitive)) {
            out.append(replacement);
            i += part.size();
            --remaining;
            continue;
        }
        const size_t len = CharLength(text, i);
        if (len == 1 && IsLeadByte(text[i]))
            break;  // a lone lead byte at the very end
        out.append(text.substr(i, len));
        i += len;
    }
    return out;
}

Text Trim(std::string_view text) {
    const size_t first = SkipSpaces(text, 0);
    // Walk forward to find where the last character that is not a space ends.
    size_t end = first;
    for (size_t i = first; i < text.size();) {
        const size_t space = SpaceLengthAt(text, i);
        if (space != 0) {
            i += space;
            continue;
        }
        i += CharLength(text, i);
        end = i;
    }
    return Text(text.substr(first, end - first));
}

Text RemoveSpaces(std::string_view text) {
    Text out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t space = SpaceLengthAt(text, i);
        if (space != 0) {
            i += space;
            continue;
        }
        const size_t len = CharLength(text, i);
        out.append(text.substr(i, len));
        i += len;
    }
    return out;
}

Text ToUpper(std::string_view text) {
    return MapSingleByteChars(
        text, [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
}

Text ToLower(std::string_view text) {
    return MapSingleByteChars(text, FoldAscii);
}

int IntegerValue(std::string_view text) {
    size_t i = SkipSpaces(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate in 64 bits and stop growing once past the 32-bit range: long digit
    // strings saturate instead of overflowing.
    constexpr int64_t cap = static_cast<int64_t>(INT_MAX) + 1;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = std::min(cap, value * 10 + (text[i] - '0'));
    }
    if (negative)
        return static_cast<int>(-value);  // -cap is INT_MIN exactly
    return static_cast<int>(std::min<int64_t>(value, INT_MAX));
}

Text NumberToText(double value) {
    char buffer[64];
    auto format = [&](auto... args) {
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, args...);
        return Text(buffer, result.ec == std::errc{} ? result.ptr : buffer);
    };
    if (!std::isfinite(value))
        return format(value);
    if (value == 0)
        return "0";  // also for -0
    // Whole numbers print with all their digits up to 15 of them, never with an exponent.
    constexpr double wholeLimit = 1e15;
    auto asWhole = [&](double v) -> std::optional<Text> {
        if (std::fabs(v) < wholeLimit && v == std::trunc(v)) {
            return format(static_cast<long long>(v));
        }
        return std::nullopt;
    };
    if (auto whole = asWhole(value))
        return *whole;
    // Otherwise 13 significant digits; a value that rounds to a whole number drops its fraction.
    const Text rounded = format(value, std::chars_format::scientific, 12);
    double roundedValue = 0;
    std::from_chars(rounded.data(), rounded.data() + rounded.size(), roundedValue);
    if (auto whole = asWhole(roundedValue))
        return *whole;
    return format(value, std::chars_format::general, 13);
}

}  // namespace tavelloq
