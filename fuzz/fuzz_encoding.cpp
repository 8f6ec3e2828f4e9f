// The code-page conversions on arbitrary bytes: UTF-8 and code page 936 in, UTF-16 out
// and back.

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz/fuzz_check.h"
#include "platform/codepage.h"
#include "text/encoding.h"

using namespace tavelloq;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const int codePage = input.PickValueInArray({0, 936, 65001, 1252, 932, 12345});
    const Text bytes = input.ConsumeRemainingBytesAsString();

    const Text ansi = Utf8ToAnsi(bytes);
    FUZZ_CHECK(ansi.find('\0') == Text::npos);

    const Bytes wide = CodePageToUtf16(bytes, codePage);
    FUZZ_CHECK(wide.size() % 2 == 0);
    if (!wide.empty())
        FUZZ_CHECK(wide[wide.size() - 1] == 0 && wide[wide.size() - 2] == 0);
    (void)Utf16ToCodePage(wide, codePage);
    (void)Utf16ToCodePage(bytes, codePage);  // arbitrary units, lone surrogates included

    // Valid code page 936 text survives the trip through UTF-8.
    const std::string utf8 = platform::GbkToUtf8(bytes);
    const std::string gbk = platform::Utf8ToGbk(utf8);
    if (platform::Utf16ToGbk(platform::GbkToUtf16(gbk)) == gbk) {
        FUZZ_CHECK(platform::Utf8ToGbk(platform::GbkToUtf8(gbk)) == gbk);
    }
    return 0;
}
