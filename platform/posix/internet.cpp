// The handle API over libcurl. A Handle holds what its kind needs (a session its
// agent and proxies, a connection its host and port, a request its verb, path,
// flags and body); SendRequest hands all of it to one transfer of the core
// (curl_exchange.h), which ReadResponse then reads in pieces.

#include "platform/internet.h"

#include <cstring>
#include <memory>
#include <string>

#include "platform/http_text.h"
#include "platform/posix/curl_exchange.h"

namespace tavelloq::platform::internet {

// One type serves all three kinds, and `kind` tells which members mean something. The functions
// that use those members check for null and for the kind first, so a handle of the wrong kind is
// refused instead of read as empty.
struct Handle {
    enum class Kind { Session, Connection, Request };

    struct Session {
        std::string agent;
        http::ProxyChoice proxy;
        std::string noProxy;
    };
    struct Connection {
        std::string host;
        int port = 0;  // 0: the scheme's default
    };
    struct Request {
        std::string method;
        std::string url;
        std::string referrer;
        bool http10 = false;
        std::uint32_t flags = 0;
        std::string body;  // kept for the transfer, which may still be sending it
        RequestLimits limits;
        // Declared after body, so it is destroyed before it: the transfer ends while the bytes it
        // may still be sending exist.
        std::unique_ptr<curl::Exchange> exchange;  // set while a response is there
        TransferFailure failure;                   // of a send that got no response
        std::string rawHeaders;
    };

    explicit Handle(Kind k) : kind(k) {}

    Kind kind;
    Session session;        // every kind: a copy, so that closing a parent first is harmless
    Connection connection;  // connections and requests
    Request request;        // requests
};

Handle* OpenSession(std::string_view agent, int accessType,
                    std::optional<std::string_view> proxyName,
                    std::optional<std::string_view> proxyBypass, std::uint32_t /*flags*/) {
    // The agent is sent as a header field, where a line break would start another field.
    if (http::HasLineBreakOrNul(agent)) {
        return nullptr;
    }
    // Held by a unique_ptr until the checks are done, so that the early returns free it. The
    // released pointer is the caller's, to be ended with CloseHandle.
    auto handle = std::make_unique<Handle>(Handle::Kind::Session);
    handle->session.agent = agent;
    if (accessType == AccessNamedProxy) {
        if (!proxyName || !http::ParseProxyList(*proxyName, &handle->session.proxy)) {
            return nullptr;
        }
        if (proxyBypass) {
            handle->session.noProxy = http::NoProxyList(*proxyBypass);
        }
    } else if (accessType != AccessDirect && accessType != AccessPreconfig) {
        return nullptr;
    }
    return handle.release();
}

Handle* Connect(Handle* session, std::string_view host, int port,
                std::optional<std::string_view> /*user*/,
                std::optional<std::string_view> /*password*/, int service, std::uint32_t /*flags*/,
                std::uintptr_t /*context*/) {
    // Port 0 passes on purpose: OpenRequest then leaves the port out of the URL and the scheme's
    // default applies.
    if (session == nullptr || session->kind != Handle::Kind::Session || service != ServiceHttp ||
        !http::IsUsableHost(host) || port < 0 || port > 65535) {
        return nullptr;
    }
    auto handle = std::make_unique<Handle>(Handle::Kind::Connection);
    handle->session = session->session;
    handle->connection.host = host;
    handle->connection.port = port;
    return handle.release();
}

Handle* OpenRequest(Handle* connection, std::string_view verb, std::string_view path,
                    std::string_view version, std::optional<std::string_view> referrer,
                    std::uint32_t flags, std::uintptr_t /*context*/) {
    if (connection == nullptr || connection->kind != Handle::Kind::Connection) {
        return nullptr;
    }
    // Replaced before the check below, so an empty verb is a plain GET and not a refused request.
    if (verb.empty()) {
        verb = "GET";
    }
    if (!http::IsUsableRequest(verb, path, referrer)) {
        return nullptr;
    }
    auto handle = std::make_unique<Handle>(Handle::Kind::Request);
    handle->session = connection->session;
    handle->connection = connection->connection;
    Handle::Request& request = handle->request;
    request.method = verb;
    request.flags = flags;
    // Only this exact text selects HTTP/1.0; an empty or different version leaves the choice to
    // the transfer.
    request.http10 = version == "HTTP/1.0";
    if (referrer) {
        request.referrer = *referrer;
    }

    const bool secure = (flags & FlagSecure) != 0;
    const std::string& host = handle->connection.host;
    std::string url = secure ? "https://" : "http://";
    // A colon in the host means an IPv6 address, which needs brackets, or its last group would
    // read as a port. A host that already has them is taken as it is. front() is reached only
    // after a colon was found, so the host is not empty.
    url += (host.find(':') != std::string::npos && host.front() != '[') ? "[" + host + "]" : host;
    if (handle->connection.port != 0) {
        // Appended piece by piece: GCC 12 at -O3 takes ":" + std::to_string() for an
        // overlapping copy (a false -Wrestrict).
        url += ':';
        url += std::to_string(handle->connection.port);
    }
    if (!path.starts_with("/")) {
        url += "/";
    }
    url += path;
    request.url = http::EscapeUnsafeUrlBytes(url);
    return handle.release();
}

// SendRequest reads the limits when it builds its plan, so they must be set before the send they
// are meant for.
bool SetRequestLimits(Handle* request, const RequestLimits& limits) {
    if (request == nullptr || request->kind != Handle::Kind::Request) {
        return false;
    }
    request->request.limits = limits;
    return true;
}

bool SendRequest(Handle* request, std::string_view headers, std::string_view body) {
    if (request == nullptr || request->kind != Handle::Kind::Request) {
        return false;
    }
    Handle::Request& r = request->request;
    // The earlier exchange has to end before r.body is replaced, because it may still be sending
    // from it. It also means that a failed send leaves no old response to read.
    r.exchange.reset();
    r.failure = {};
    r.rawHeaders.clear();
    r.body = body;

    curl::RequestPlan plan;
    plan.method = r.method;
    plan.url = r.url;
    plan.body = r.body;
    plan.headers = http::ParseHeaderBlock(headers);
    plan.userAgent = request->session.agent;
    plan.defaultAccept = false;
    plan.referer = r.referrer;
    plan.proxy = request->session.proxy;
    plan.noProxy = request->session.noProxy;
    plan.connectTimeoutMs = DefaultConnectTimeoutMs;
    plan.sendIdleMs = DefaultSendTimeoutMs;
    plan.receiveIdleMs = DefaultReceiveTimeoutMs;
    plan.limits = r.limits;
    // Requests without FlagNoCookies use the shared store, whichever session they came from, so a
    // cookie set through one handle can be sent by another. With the flag the transfer gets no
    // store.
    plan.cookieShare = (r.flags & FlagNoCookies) != 0 ? nullptr : curl::SharedCookieStore();
    plan.followRedirects = (r.flags & FlagNoAutoRedirect) == 0;
    // A redirect from http to https is followed only if the caller asked for it with this flag,
    // and only while redirects are followed at all.
    plan.followHttpToHttps = (r.flags & FlagIgnoreRedirectToHttps) != 0;
    plan.maxRedirects = MaxRedirects;
    plan.http10 = r.http10;

    auto exchange = std::make_unique<curl::Exchange>(std::move(plan));
    if (!exchange->AwaitResponse()) {
        // Copied out because the local exchange is destroyed on return. LastFailure reads this
        // copy as long as r.exchange is empty.
        r.failure = exchange->Failure();
        return false;
    }
    r.rawHeaders = exchange->StatusLine() + "\r\n";
    for (const auto& line : exchange->HeaderLines()) {
        r.rawHeaders += line;
        r.rawHeaders += "\r\n";
    }
    r.rawHeaders += "\r\n";
    // Stored last: a set exchange tells ReadResponse and QueryResponseInfo that a response is
    // there, and rawHeaders is complete by then. The body may still be arriving.
    r.exchange = std::move(exchange);
    return true;
}

bool ReadResponse(Handle* request, void* buffer, std::uint32_t size, std::uint32_t* read) {
    if (read == nullptr) {
        return false;
    }
    *read = 0;
    if (request == nullptr || request->kind != Handle::Kind::Request ||
        (buffer == nullptr && size > 0) || !request->request.exchange) {
        return false;
    }
    curl::Exchange& exchange = *request->request.exchange;
    const std::size_t count = exchange.Read(static_cast<char*>(buffer), size);
    *read = static_cast<std::uint32_t>(count);
    // True with *read at 0 for a non-empty buffer is the end of the body; false there means that
    // the transfer failed. Bytes that were read are reported with true even if the transfer has
    // failed since, so the caller sees the failure on a later call.
    return count > 0 || size == 0 || !exchange.Failed();
}

TransferFailure LastFailure(const Handle* request) {
    if (request == nullptr || request->kind != Handle::Kind::Request) {
        return {};
    }
    const Handle::Request& r = request->request;
    // Once there is a response the exchange itself is asked, so a break in the body shows here
    // although SendRequest returned true.
    return r.exchange ? r.exchange->Failure() : r.failure;
}

bool QueryResponseInfo(Handle* request, int infoLevel, void* buffer, std::uint32_t* length,
                       std::uint32_t* /*index*/) {
    if (request == nullptr || request->kind != Handle::Kind::Request || length == nullptr ||
        infoLevel != QueryRawHeadersCrlf || !request->request.exchange) {
        return false;
    }
    const std::string& raw = request->request.rawHeaders;
    // The size is asked for by a first call. With 40 bytes of headers a null buffer gives false
    // and *length 41, the terminating NUL included; a buffer of 41 then gives true and *length 40,
    // without it. The other refusals leave *length as it was.
    if (buffer == nullptr || *length < raw.size() + 1) {
        *length = static_cast<std::uint32_t>(raw.size() + 1);
        return false;
    }
    std::memcpy(buffer, raw.data(), raw.size());
    static_cast<char*>(buffer)[raw.size()] = '\0';
    *length = static_cast<std::uint32_t>(raw.size());
    return true;
}

bool CloseHandle(Handle* handle) {
    if (handle == nullptr) {
        return false;
    }
    // Closing a request destroys its exchange too, even when the body has not been read to its
    // end.
    delete handle;
    return true;
}

}  // namespace tavelloq::platform::internet
