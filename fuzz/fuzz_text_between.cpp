// TextBetween and TextBefore on arbitrary sources and markers.

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz/fuzz_check.h"
#include "text/text_cut.h"
#include "text/text_ops.h"

using namespace tavelloq;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const int start = input.ConsumeIntegralInRange<int>(-3, 300);
    const bool flag = input.ConsumeBool();
    // Markers sometimes carry the quote token, which TextBetween turns into a quote.
    Text front = input.ConsumeRandomLengthString(12);
    if (input.ConsumeBool())
        front += QuoteToken;
    Text back = input.ConsumeRandomLengthString(12);
    if (input.ConsumeBool())
        back = Text(QuoteToken) + back;
    const Text source = input.ConsumeRemainingBytesAsString();

    const Text between = TextBetween(source, front, back, {.start = start, .caseSensitive = flag});
    FUZZ_CHECK(between.size() <= source.size());
    // A plain byte search: a front that ends in a lead byte leaves the cut mid-character.
    if (!between.empty())
        FUZZ_CHECK(source.find(between) != Text::npos);
    if (back.empty())
        FUZZ_CHECK(between.empty());

    const Text before = TextBefore(source, front, {.start = start, .ignoreCase = flag});
    FUZZ_CHECK(source.substr(0, before.size()) == before);
    return 0;
}
