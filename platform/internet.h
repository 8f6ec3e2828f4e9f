#pragma once
// A handle-based HTTP API over libcurl: an internet session (agent, proxy), a
// connection (host, port), a request (verb, path, flags), sending, reading the
// body in pieces and querying the raw response headers. Synchronous.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavelloq::platform::internet {

struct Handle;  // opaque; one type for sessions, connections and requests

inline constexpr int AccessDirect = 1;
inline constexpr int AccessNamedProxy = 3;
inline constexpr int ServiceHttp = 3;
inline constexpr int QueryRawHeadersCrlf = 22;

inline constexpr std::uint32_t FlagReload = 0x80000000;
inline constexpr std::uint32_t FlagNeedFile = 0x00000010;
inline constexpr std::uint32_t FlagNoCookies = 0x00080000;
inline constexpr std::uint32_t FlagNoAutoRedirect = 0x00200000;
inline constexpr std::uint32_t FlagSecure = 0x00800000;
inline constexpr std::uint32_t FlagIgnoreRedirectToHttps = 0x00004000;

// A session. `proxyName` "http=host:port" sends only plain-HTTP requests through
// the proxy; a bare "host:port" sends all requests through it (https by CONNECT).
// Returns nullptr on failure.
Handle* OpenSession(std::string_view agent, int accessType,
                    std::optional<std::string_view> proxyName,
                    std::optional<std::string_view> proxyBypass, std::uint32_t flags);

// A connection to `host`:`port` under `session`; nullptr on failure.
Handle* Connect(Handle* session, std::string_view host, int port,
                std::optional<std::string_view> user, std::optional<std::string_view> password,
                int service, std::uint32_t flags, std::uintptr_t context);

// A request on `connection`; nullptr on failure.
Handle* OpenRequest(Handle* connection, std::string_view verb, std::string_view path,
                    std::string_view version, std::optional<std::string_view> referrer,
                    std::uint32_t flags, std::uintptr_t context);

// Sends the request with `headers` (lines joined by CR LF) and `body`, and waits
// for the final response's headers. False on failure.
bool SendRequest(Handle* request, std::string_view headers, std::string_view body);

// Copies up to `size` further body bytes into `buffer`; `*read` is 0 at the end
// of the body or after a failure.
bool ReadResponse(Handle* request, void* buffer, std::uint32_t size, std::uint32_t* read);

// QueryRawHeadersCrlf: the final response's status line and header lines, each
// ended by CR LF, then an empty line, then a NUL byte. When they do not fit in
// `*length` bytes the call fails, sets `*length` to the size needed and leaves
// the buffer as it was; on success `*length` is the size without the NUL.
bool QueryResponseInfo(Handle* request, int infoLevel, void* buffer, std::uint32_t* length,
                       std::uint32_t* index);

// Closes any handle; nullptr is refused (false).
bool CloseHandle(Handle* handle);

}  // namespace tavelloq::platform::internet
