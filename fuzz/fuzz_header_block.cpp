// Header blocks and proxy lists, as callers and configuration hand them to the
// request layer: the block parser, the proxy-list and bypass-list parsers, the
// address escaping, and the header-line operations of the request routines.

#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/http_text.h"
#include "web/fetch_wininet.h"
#include "web/header_block.h"

using namespace tavelloq;
namespace http = tavelloq::platform::http;

namespace {

bool HoldsByte(std::string_view text, std::string_view bytes) {
    return text.find_first_of(bytes) != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string block = input.ConsumeRandomLengthString(2048);
    const std::string list = input.ConsumeRemainingBytesAsString();
    using namespace std::string_view_literals;
    const std::string_view lineBreakOrNul = "\r\n\0"sv;

    // Every field is one clean line: no byte that could start another one.
    const http::HeaderFields fields = http::ParseHeaderBlock(block);
    for (const auto& [name, value] : fields.Fields()) {
        FUZZ_CHECK(http::IsAcceptableHeaderName(name));
        FUZZ_CHECK(!HoldsByte(value, lineBreakOrNul));
        FUZZ_CHECK(http::TrimBlanks(name) == name && http::TrimBlanks(value) == value);
        FUZZ_CHECK(fields.Has(name));
    }

    // The agent the request routine opens its session with is one line.
    FUZZ_CHECK(!HasLineBreak(AgentOfHeaderBlock(block)));
    (void)NormaliseHeaderCase(block);
    FUZZ_CHECK(!HasLineBreak(EscapeLineBreaks(block)));
    FUZZ_CHECK(HasLineBreak(block) == HoldsByte(block, "\r\n"));
    (void)HeaderLineName(block);
    (void)HeaderLineValue(block);
    (void)CapitaliseFirst(block);

    // On the wire an address holds no blank, control byte or byte above 0x7F.
    for (const char byte : http::EscapeUnsafeUrlBytes(block)) {
        const auto value = static_cast<unsigned char>(byte);
        FUZZ_CHECK(value > 0x20 && value < 0x7F);
    }
    if (http::IsMethodToken(block)) {
        FUZZ_CHECK(!block.empty() && !HoldsByte(block, " \t\r\n:/"));
    }

    // A usable proxy list names each proxy as one address without separators.
    http::ProxyChoice choice;
    if (http::ParseProxyList(list, &choice)) {
        FUZZ_CHECK(!choice.forHttp.empty() || !choice.forHttps.empty());
        for (const std::string& proxy : {choice.forHttp, choice.forHttps}) {
            FUZZ_CHECK(!HoldsByte(proxy, "; \t\r\n"sv) && proxy.find('\0') == std::string::npos);
            FUZZ_CHECK(proxy.empty() || proxy.find("://") != std::string::npos);
        }
    } else {
        FUZZ_CHECK(choice.forHttp.empty() && choice.forHttps.empty());
    }
    const std::string noProxy = http::NoProxyList(list);
    FUZZ_CHECK(!HoldsByte(noProxy, "; \t\r\n"sv) && noProxy.find('\0') == std::string::npos);
    FUZZ_CHECK(!noProxy.starts_with(",") || list.find(',') != std::string::npos);
    return 0;
}
