// The shared text operations on arbitrary bytes, with the properties they promise.

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz/fuzz_check.h"
#include "text/base64.h"
#include "text/text_ops.h"

using namespace tavelloq;

namespace {

// Undoes Split for CheckSplit: the delimiter goes between pieces only, so an empty list gives the
// empty text and a single piece comes back as it is.
Text Join(const TextArray& pieces, std::string_view delimiter) {
    Text out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            out += delimiter;
        out += pieces[i];
    }
    return out;
}

// Positions count from 1 and -1 means no match, so a hit at `found` begins at byte found - 1.
void CheckSearches(std::string_view text, std::string_view part, int start, bool ignoreCase) {
    const int found = Find(text, part, {.start = start, .ignoreCase = ignoreCase});
    if (found != -1) {
        // An empty part is held only to a position of at least 1, not to `start`, which may be
        // negative or past the end.
        FUZZ_CHECK(found >= 1 && (part.empty() || found >= start));
        FUZZ_CHECK(static_cast<size_t>(found - 1) + part.size() <= text.size());
        if (!part.empty()) {
            FUZZ_CHECK(ToLower(text.substr(found - 1, part.size())) == ToLower(part) ||
                       !ignoreCase);
            if (!ignoreCase)
                FUZZ_CHECK(text.substr(found - 1, part.size()) == part);
        }
    }
    const int back = FindBackward(text, part, {.start = start, .ignoreCase = ignoreCase});
    if (back != -1) {
        // A backward match must end before `start`: a 2-byte part found at 3 covers 3 and 4, so
        // `start` has to be at least 5.
        FUZZ_CHECK(back >= 1 && back + static_cast<int>(part.size()) <= start);
        if (!ignoreCase && !part.empty())
            FUZZ_CHECK(text.substr(back - 1, part.size()) == part);
    }
    // The whole-text backward search finds the last forward match.
    const int last = FindBackward(text, part, {.ignoreCase = ignoreCase});
    if (!part.empty() && last != -1) {
        FUZZ_CHECK(Find(text, part, {.start = last, .ignoreCase = ignoreCase}) == last);
    }
}

void CheckSplit(std::string_view text, std::string_view delimiter, int maxCount) {
    const TextArray pieces = Split(text, delimiter);
    if (!delimiter.empty() && !text.empty()) {
        const Text joined = Join(pieces, delimiter);
        // The joined pieces must be a prefix of the text, which also keeps the subtraction below
        // from wrapping around.
        FUZZ_CHECK(text.substr(0, joined.size()) == joined);
        const size_t rest = text.size() - joined.size();
        // A remainder is accepted only with the delimiter's length: "a,b," split into "a" and "b"
        // joins to "a,b" and leaves 1 byte.
        FUZZ_CHECK(rest == 0 || rest == delimiter.size());
    }
    const TextArray limited = Split(text, delimiter, {.maxCount = maxCount});
    // Clamped before the cast, since -3 as size_t would be a huge limit.
    FUZZ_CHECK(limited.size() <= static_cast<size_t>(std::max(maxCount, 0)));
    // The limit must drop later pieces, not glue the rest of the text onto the last one.
    for (size_t i = 0; i < limited.size(); ++i)
        FUZZ_CHECK(limited[i] == pieces[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const int start = input.ConsumeIntegralInRange<int>(-3, 300);
    const int count = input.ConsumeIntegralInRange<int>(-3, 300);
    const bool flag = input.ConsumeBool();
    const Text part = input.ConsumeRandomLengthString(16);
    const Text replacement = input.ConsumeRandomLengthString(16);
    const double number = input.ConsumeFloatingPoint<double>();
    const Text text = input.ConsumeRemainingBytesAsString();

    CheckSearches(text, part, start, flag);
    CheckSplit(text, part, count);

    FUZZ_CHECK(Left(text, count).size() <= text.size());
    FUZZ_CHECK(Right(text, count).size() <= text.size());
    FUZZ_CHECK(Middle(text, start, count).size() <= static_cast<size_t>(std::max(count, 0)));

    const Text replaced =
        Replace(text, part, replacement, {.start = start, .count = count, .caseSensitive = flag});
    if (part.empty() || text.empty())
        FUZZ_CHECK(replaced == text);
    // Replacing a part by itself must not change a byte, though a result shorter than the text
    // passes. `flag` means caseSensitive here but ignoreCase in CheckSearches.
    if (flag && part == replacement && count > 0 && start <= static_cast<int>(text.size()))
        FUZZ_CHECK(text.substr(0, replaced.size()) == replaced);

    const Text trimmed = Trim(text);
    FUZZ_CHECK(Trim(trimmed) == trimmed);
    const Text spaceless = RemoveSpaces(text);
    FUZZ_CHECK(RemoveSpaces(spaceless) == spaceless);
    FUZZ_CHECK(!Contains(spaceless, " "));
    FUZZ_CHECK(ToUpper(text).size() == text.size());
    FUZZ_CHECK(ToLower(ToUpper(text)) == ToLower(text));

    (void)IntegerValue(text);
    const int whole = input.remaining_bytes() == 0 ? count : 0;
    FUZZ_CHECK(IntegerValue(NumberToText(whole)) == whole);
    FUZZ_CHECK(!NumberToText(number).empty());

    const Text encoded = Base64Encode(text);
    // Four output bytes for each started group of three: 4 bytes give 6 / 3 * 4 = 8, none give 0.
    FUZZ_CHECK(encoded.size() == (text.size() + 2) / 3 * 4);
    return 0;
}
