// What the Windows backend reads out of a response by itself, beside WinHTTP
// and WinINet, built here from the backend's own source: where a redirect
// leads from a base address and a Location, the announced body length of a
// header text, a header's value, the documented header text, host and port of
// an address, a proxy's Basic credentials and the cut of a Cookie line.

#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/http_text.h"
#include "platform/windows/response_text.h"

using namespace tavelloq::platform;

namespace {

// Holds when every byte is 0x21 to 0x7E; the empty text passes. A raw space or line break in a
// path would split an HTTP request line.
bool IsSafeOnTheWire(std::string_view path) {
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F) {
            return false;
        }
    }
    return true;
}

std::string Base64(std::string_view bytes) {
    static constexpr char Digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        // The casts stop a signed char from spreading its sign bit over the group; missing bytes
        // stay zero bits.
        unsigned group = static_cast<unsigned char>(bytes[at]) << 16;
        if (at + 1 < bytes.size()) {
            group |= static_cast<unsigned char>(bytes[at + 1]) << 8;
        }
        if (at + 2 < bytes.size()) {
            group |= static_cast<unsigned char>(bytes[at + 2]);
        }
        text += Digits[(group >> 18) & 63];
        text += Digits[(group >> 12) & 63];
        // A byte missing from the last group becomes "=": "a" gives "YQ==", while "a:b" fills its
        // group and gives "YTpi".
        text += at + 1 < bytes.size() ? Digits[(group >> 6) & 63] : '=';
        text += at + 2 < bytes.size() ? Digits[group & 63] : '=';
    }
    return text;
}

// A refused redirect passes; a target that is returned has to be complete and normalised, and must
// survive being written as an address and resolved again.
void CheckRedirect(const std::string& base, const std::string& location) {
    const auto target = windows::ResolveRedirect(base, location);
    if (!target) {
        return;
    }
    FUZZ_CHECK(http::IsUsableHost(target->host));
    FUZZ_CHECK(target->port >= 1 && target->port <= 65535);
    FUZZ_CHECK(target->path.starts_with("/"));
    FUZZ_CHECK(IsSafeOnTheWire(target->path));
    FUZZ_CHECK(target->path.find('#') == std::string::npos);
    // No dot segment is left to resolve: the target resolves to itself.
    const std::string path = target->path.substr(0, target->path.find('?'));
    FUZZ_CHECK(path.find("/./") == std::string::npos && path.find("/../") == std::string::npos);
    FUZZ_CHECK(!path.ends_with("/.") && !path.ends_with("/.."));
    const std::string address = windows::AddressOf(*target);
    // The address is absolute, so the base must not influence the result.
    const auto again = windows::ResolveRedirect(base, address);
    FUZZ_CHECK(again && again->secure == target->secure && again->host == target->host &&
               again->port == target->port && again->path == target->path);
    if (!target->path.starts_with("//")) {  // else it names a host of its own
        // Now the target's own address is the base, and the path alone must lead back to the same
        // host and path.
        const auto local = windows::ResolveRedirect(address, target->path);
        FUZZ_CHECK(local && local->host == target->host && local->path == target->path);
    }
}

void CheckHeaderText(const std::string& headers, const std::string& token) {
    if (windows::AnnouncedLength(headers)) {
        FUZZ_CHECK(windows::NamesToken(headers, "Content-Length"));
    }
    if (const auto value = windows::ContentLengthValue(headers)) {
        const std::string_view digits = http::TrimBlanks(headers);
        FUZZ_CHECK(digits.find_first_not_of("0123456789") == std::string_view::npos);
        // Compares without leading zeros but keeps one digit: "007" is cut at index 2 to "7";
        // "000" has no other digit, so min picks index 2 and leaves "0".
        FUZZ_CHECK(std::to_string(*value) ==
                   digits.substr(std::min(digits.find_first_not_of('0'), digits.size() - 1)));
    }
    if (const auto value = windows::HeaderValue(headers, token)) {
        FUZZ_CHECK(value->find("\r\n") == std::string::npos);
        FUZZ_CHECK(http::TrimBlanks(*value) == *value);
        FUZZ_CHECK(windows::NamesToken(headers, token));
    }
    // The result must be one unbroken stretch of the input without a NUL at its end; the empty
    // text qualifies too.
    const std::string documented = windows::AsDocumentedHeaders(headers);
    FUZZ_CHECK(documented.size() <= headers.size());
    FUZZ_CHECK(documented.empty() || documented.back() != '\0');
    FUZZ_CHECK(headers.find(documented) != std::string::npos);

    const auto [host, port] = windows::HostAndPort(headers);
    FUZZ_CHECK(host.size() <= headers.size());
    static_cast<void>(port);

    if (const auto credentials = windows::BasicCredentials(headers)) {
        // The name ends at the first colon, so the password may hold more: "a:b:c" is name "a" and
        // password "b:c". Encoding the pair again must therefore read back equal.
        FUZZ_CHECK(credentials->first.find(':') == std::string::npos);
        const auto again = windows::BasicCredentials(
            "Basic " + Base64(credentials->first + ":" + credentials->second));
        FUZZ_CHECK(again && *again == *credentials);
    }

    const std::size_t most = token.size() * 16;
    const std::string cut = windows::CookieLineWithin(headers, most);
    FUZZ_CHECK(headers.starts_with(cut));
    // Only an uncut line may exceed the limit; anything shortened has to fit.
    FUZZ_CHECK(cut == headers || cut.size() <= most);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string base = input.ConsumeRandomLengthString(512);
    const std::string location = input.ConsumeRandomLengthString(4096);
    const std::string token = input.ConsumeRandomLengthString(16);
    const std::string headers = input.ConsumeRemainingBytesAsString();
    CheckRedirect(base, location);
    // A fixed, well-formed base lets relative locations be resolved even when the random base is
    // unusable.
    CheckRedirect("http://127.0.0.1:18187/pics/3186/1.jpg", location);
    CheckHeaderText(headers, token);
    CheckHeaderText(location, token);
    return 0;
}
