// MergeCookies and its item operations on arbitrary cookie strings.

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz/fuzz_check.h"
#include "text/text_ops.h"
#include "web/cookies.h"

using namespace tavelloq;

namespace {

// A lead byte without its second byte at the end of a text. Joined into the merged
// string it pairs with the ";" that follows, so its item and the next one read as one.
bool EndsWithLoneLeadByte(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
        } else if (i + 1 == text.size()) {
            return true;
        } else {
            i += 2;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    Text received = input.ConsumeRandomLengthString(256);
    Text cookies = input.ConsumeRemainingBytesAsString();
    const Text receivedBefore = received;

    const Text merged = MergeCookies(&cookies, &received);
    FUZZ_CHECK(merged == cookies);
    FUZZ_CHECK(received == RemoveSpaces(receivedBefore));
    // Every item appears once and none is a deleted cookie.
    const TextArray items = Split(merged, "; ");
    for (size_t i = 0; i < items.size(); ++i) {
        FUZZ_CHECK(Right(items[i], 8) != "=deleted");
        FUZZ_CHECK(IndexOfText(items, items[i]) == static_cast<int>(i) + 1);
    }
    // Every received item that is not deleted survives.
    if (EndsWithLoneLeadByte(received) || EndsWithLoneLeadByte(cookies))
        return 0;
    for (const Text& item : Split(received, ";")) {
        if (Right(item, 8) != "=deleted" && !item.empty() && !Contains(item, " ") &&
            !Contains(item, ";")) {
            FUZZ_CHECK(FindCookie(items, CookieName(item)));
        }
    }
    return 0;
}
