#pragma once
// A handle-based HTTP API: an internet session (agent, proxy), a connection
// (host, port), a request (verb, path, flags), sending, reading the body in
// pieces and querying the raw response headers. Synchronous; a handle is used by
// one thread at a time, different handles by many at once. Backends: libcurl
// (posix/internet.cpp) and, on Windows, WinINet itself, whose values the flags
// and constants below are (windows/internet.cpp).
//
// On the wire: the request line, Host, User-Agent (the session's agent) unless
// the block names one, Referer when OpenRequest was given one and the block
// names none, the Cookie line of the shared store (unless FlagNoCookies), the
// block's lines in order, and Content-Length when a body goes out. Nothing
// else: no Accept, no Accept-Encoding (the body is the bytes the server sent),
// no Expect, no default Content-Type. The block's Content-Length and
// Transfer-Encoding lines are not sent (the layer frames the body); its
// Proxy-Authorization goes to the proxy only (also in the CONNECT of an https
// request) and nowhere without a proxy.
//
// Redirects (301, 302, 303, 307, 308) are followed up to MaxRedirects hops
// (one more makes SendRequest fail) unless FlagNoAutoRedirect; http to https
// only with FlagIgnoreRedirectToHttps, https to http never (a redirect not
// followed is itself the response). FlagReload and FlagNeedFile are WinINet's
// cache flags (load from the server, not the cache; keep the body in a cache
// file); neither backend leaves a response in a cache once its request is
// closed (the libcurl backend keeps none; the WinINet one removes its entries),
// so they change nothing that outlives a request. Without FlagNoCookies one
// cookie store is shared by every request of the process (platform/http_settings.h
// can empty it; on Windows it is WinINet's); with it no cookie is stored or sent
// but the block's own Cookie line. A response whose status and header lines
// pass http::MaxResponseHeadBytes (platform/http_text.h) fails the send, and
// its cookies are not stored.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/http_transfer.h"

namespace tavelloq::platform::internet {

struct Handle;  // opaque; one type for sessions, connections and requests

inline constexpr int AccessPreconfig = 0;  // no configuration to read here: direct
inline constexpr int AccessDirect = 1;
inline constexpr int AccessNamedProxy = 3;
inline constexpr int ServiceHttp = 3;
inline constexpr int QueryRawHeadersCrlf = 22;

// Limits of every request (the caller sets none): connecting, and the longest
// pause while the body goes out and while the response is awaited or arrives.
inline constexpr long DefaultConnectTimeoutMs = 60000;
inline constexpr long DefaultSendTimeoutMs = 30000;
inline constexpr long DefaultReceiveTimeoutMs = 30000;
inline constexpr int MaxRedirects = 10;

inline constexpr std::uint32_t FlagReload = 0x80000000;
inline constexpr std::uint32_t FlagNeedFile = 0x00000010;
inline constexpr std::uint32_t FlagNoCookies = 0x00080000;
inline constexpr std::uint32_t FlagNoAutoRedirect = 0x00200000;
inline constexpr std::uint32_t FlagSecure = 0x00800000;
inline constexpr std::uint32_t FlagIgnoreRedirectToHttps = 0x00004000;

// A session. `proxyName` "http=host:port" sends only plain-HTTP requests through
// the proxy; a bare "host:port" sends all requests through it (https by CONNECT);
// it is used with AccessNamedProxy only. `proxyBypass`: hosts that go direct,
// separated by ';' or blanks. `agent` is sent as given (empty: no User-Agent).
// Returns nullptr on failure (an agent holding CR, LF or NUL, an unusable proxy
// name, an unknown access type).
Handle* OpenSession(std::string_view agent, int accessType,
                    std::optional<std::string_view> proxyName,
                    std::optional<std::string_view> proxyBypass, std::uint32_t flags);

// A connection to `host`:`port` under `session` (port 0: the scheme's default);
// nothing is connected yet. User and password are not used. nullptr on failure
// (not a session, a service other than ServiceHttp, an unusable host or port,
// a host longer than http::MaxHostBytes).
Handle* Connect(Handle* session, std::string_view host, int port,
                std::optional<std::string_view> user, std::optional<std::string_view> password,
                int service, std::uint32_t flags, std::uintptr_t context);

// A request on `connection`: `verb` (empty: GET; must be an HTTP token),
// `path` (spaces, control bytes and bytes above 0x7F are sent %-escaped),
// `version` "HTTP/1.0" or anything else for HTTP/1.1, FlagSecure for TLS to the
// connection's port. nullptr on failure (not a connection, a bad verb, CR, LF or
// NUL in path or referrer, a path longer than http::MaxRequestPathBytes): an
// over-long address is refused before anything is sent.
Handle* OpenRequest(Handle* connection, std::string_view verb, std::string_view path,
                    std::string_view version, std::optional<std::string_view> referrer,
                    std::uint32_t flags, std::uintptr_t context);

// Limits of the request's next transfer: an overall deadline from SendRequest
// to the last ReadResponse, and a ceiling on the body (platform/http_transfer.h).
// None until called. False for a handle that is not a request.
bool SetRequestLimits(Handle* request, const RequestLimits& limits);

// Sends the request with `headers` (lines joined by CR LF; empty lines, lines
// without ":" or with an empty name, and lines holding a lone CR, LF or NUL
// are not sent; a later line of the same name replaces an earlier one where it
// stood) and `body` (never sent with GET; with HEAD only when not empty), and
// waits until the final response's headers are in. The body is not read yet.
// False when no response arrived (unresolvable host, refused connection, a
// time-out, a certificate that does not verify, too many redirects, a head
// past its ceiling). While
// SendRequest and ReadResponse wait they call the thread's ScopedRequestWaitHook.
bool SendRequest(Handle* request, std::string_view headers, std::string_view body);

// Copies up to `size` further body bytes into `buffer`, waiting until there are
// `size` of them or the body has ended; `*read` is 0 at the end of the body or
// after a failure. Returns false once the transfer has failed (connection lost
// or stalled mid-body) and nothing more is there: what arrived before was
// handed out by the earlier calls.
bool ReadResponse(Handle* request, void* buffer, std::uint32_t size, std::uint32_t* read);

// Why the request's transfer failed (in SendRequest or a later ReadResponse);
// FailureReason::None while it has not. Refused arguments are not transfers
// and leave it as it was.
TransferFailure LastFailure(const Handle* request);

// QueryRawHeadersCrlf: the final response's status line and header lines, each
// ended by CR LF, then an empty line, then a NUL byte. When they do not fit in
// `*length` bytes the call fails, sets `*length` to the size needed and leaves
// the buffer as it was; on success `*length` is the size without the NUL.
bool QueryResponseInfo(Handle* request, int infoLevel, void* buffer, std::uint32_t* length,
                       std::uint32_t* index);

// Closes any handle; nullptr is refused (false). Each handle is closed once.
bool CloseHandle(Handle* handle);

}  // namespace tavelloq::platform::internet
