// UrlHost, UrlPort and UrlPath on arbitrary addresses and options.

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz/fuzz_check.h"
#include "text/text_ops.h"
#include "web/url.h"

using namespace tavelloq;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    // Braced initialisers run in order, so the first bool read is domainOnly and the second
    // keepPort.
    UrlHostOptions options{.domainOnly = input.ConsumeBool(), .keepPort = input.ConsumeBool()};
    // Otherwise labelCount keeps its default; the range includes zero and negative counts.
    if (input.ConsumeBool())
        options.labelCount = input.ConsumeIntegralInRange<int>(-2, 12);
    const Text url = input.ConsumeRemainingBytesAsString();

    const Text host = UrlHost(url, options);
    FUZZ_CHECK(ToLower(host) == host);
    if (!options.keepPort)
        FUZZ_CHECK(!Contains(host, ":"));
    (void)UrlPort(url);
    const Text path = UrlPath(url);
    FUZZ_CHECK(!path.empty() && path[0] == '/');
    // The path must be a verbatim cut of the address; only "/" may appear without being in it.
    FUZZ_CHECK(path == "/" || Contains(url, path));
    return 0;
}
