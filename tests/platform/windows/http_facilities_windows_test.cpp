// What the Windows backends of the two HTTP facilities add by themselves, on
// the wire and around it: the lines the WinHTTP object and WinINet put into a
// request, what the backend mends where Wine's libraries differ from what
// Windows documents, and the COM apartment a request thread leaves behind.

#include <gtest/gtest.h>
#include <objbase.h>

#include <string>
#include <vector>

#include "platform/http_request.h"
#include "platform/http_transfer.h"
#include "platform/internet.h"
#include "tests/support/loopback_server.h"

namespace tavelloq::platform {
namespace {

using test_support::CloseMidBody;
using test_support::LoopbackServer;
using test_support::RefusedPort;
using test_support::Reply;

// Holds no line break, so the expected heads add their own.
const std::string ObjectAgentLine = std::string("User-Agent: ") + RequestObjectAgent;

// Gives each test a thread prepared for request objects and a server of its own. The request
// objects are locals of the test body, so they are released before thread_ ends what it set up.
class WindowsRequestObjectTest : public ::testing::Test {
  protected:
    // Fatal assertions need a function returning void, so the checks here are expectations and a
    // failure still returns to the test.
    std::unique_ptr<HttpRequestObject> Opened(std::string_view verb, const std::string& url) {
        auto request = CreateHttpRequestObject();
        EXPECT_NE(request, nullptr);
        if (request) {
            EXPECT_TRUE(request->Open(verb, url, false));
        }
        return request;
    }

    // Declared before the server, so it is set up first and ended last.
    ScopedRequestThread thread_;
    LoopbackServer server_;
};

TEST_F(WindowsRequestObjectTest, TheObjectAddsAcceptAgentHostAndKeepAliveAroundTheCallersLines) {
    server_.Route("/page", Reply(200, "hello", {"X-One: 1"}));
    auto request = Opened("GET", server_.Url("/page"));
    ASSERT_TRUE(request->SetRequestHeader("X-A", "1"));
    ASSERT_TRUE(request->SetRequestHeader("Referer", "http://x/"));
    ASSERT_TRUE(request->Send());
    EXPECT_EQ(request->Status(), 200);
    EXPECT_EQ(request->ResponseBody(), "hello");
    // The object's own lines lie on both sides of the caller's: Accept before them, then the
    // agent, Host and Connection after them. The POSIX backend has another order, so each platform
    // has its own expected text.
    EXPECT_EQ(server_.LastRequest().head,
              "GET /page HTTP/1.1\r\nAccept: */*\r\nX-A: 1\r\n"
              "Referer: http://x/\r\n" +
                  ObjectAgentLine + "\r\nHost: " + server_.HostPort() +
                  "\r\nConnection: Keep-Alive\r\n\r\n");
}

TEST_F(WindowsRequestObjectTest, HeaderTextHasNeitherStatusLineNorATrailingNul) {
    // Wine's object returns the status line first and a NUL at the end; the
    // backend gives what Windows documents.
    server_.Route("/page", Reply(302, "moved", {"Location: /x", "Set-Cookie: a=1"}));
    auto request = Opened("GET", server_.Url("/page"));
    // With redirects on, the object would go on to /x and the 302 itself would not be seen.
    ASSERT_TRUE(request->SetOption(OptionEnableRedirects, false));
    ASSERT_TRUE(request->Send());
    EXPECT_EQ(request->Status(), 302);
    // The text starts with the first header and keeps the empty line at the end. Content-Length is
    // 5 for "moved".
    EXPECT_EQ(request->GetAllResponseHeaders(),
              "Location: /x\r\nSet-Cookie: a=1\r\nContent-Length: 5\r\n\r\n");
}

TEST_F(WindowsRequestObjectTest, BodiesGoOutAsTheirBytesWithoutReEncoding) {
    server_.Route("/form", Reply(200, "ok"));
    // The length is given because a plain literal would end at the NUL: two ASCII bytes, four of
    // text, the NUL and 0xFF make 8.
    const std::string body("a=\xD6\xD0\xCE\xC4\0\xFF", 8);  // code page 936 text, a NUL, 0xFF
    auto request = Opened("POST", server_.Url("/form"));
    ASSERT_TRUE(request->Send(body));
    const auto recorded = server_.LastRequest();
    EXPECT_EQ(recorded.body, body);
    // A conversion to UTF-8 or a cut at the NUL would change this number as well as the body.
    EXPECT_NE(recorded.head.find("\r\nContent-Length: 8\r\n"), std::string::npos);
}

TEST_F(WindowsRequestObjectTest, AShortBodyFailsTheSendButKeepsStatusHeadersAndWhatArrived) {
    // Announces 100 bytes, sends 10 and closes: Wine's object reports success.
    server_.Route("/cut", CloseMidBody("first part", 100));
    auto request = Opened("GET", server_.Url("/cut"));
    // The failure shows in the result of Send alone. The status, the headers announcing 100 bytes
    // and the 10 bytes received can still be read afterwards.
    EXPECT_FALSE(request->Send());
    EXPECT_EQ(request->Status(), 200);
    EXPECT_EQ(request->GetAllResponseHeaders(), "Content-Length: 100\r\n\r\n");
    EXPECT_EQ(request->ResponseBody(), "first part");
}

TEST(WindowsRequestThreadTest, ARequestThreadLeavesAnApartmentItDidNotMakeAsItFoundIt) {
    // The thread is in the multithreaded apartment already: CoInitialize fails
    // there, so the matching uninitialisation must not end the caller's apartment.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    {
        ScopedRequestThread requestThread;
        // The multithreaded apartment that was already there is enough to create the object.
        EXPECT_NE(CreateHttpRequestObject(), nullptr);
    }
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    // Asked after the inner scope has ended: had it uninitialised COM once too often, the thread
    // would no longer be in the apartment entered above.
    EXPECT_EQ(CoGetApartmentType(&type, &qualifier), S_OK);
    EXPECT_EQ(type, APTTYPE_MTA);
    CoUninitialize();
    // Checks the opposite error as well: an initialisation left over from the scope would keep an
    // apartment alive here, and the object would still be created.
    EXPECT_EQ(CreateHttpRequestObject(), nullptr);  // no apartment left on this thread
}

// ---- WinINet ---------------------------------------------------------------------------

namespace net = internet;

// Used for every request handle in these tests. The reload flag matters because they look at what
// the server received, and an answer from the cache would leave no request there.
constexpr std::uint32_t PlainFlags =
    net::FlagReload | net::FlagNeedFile | net::FlagIgnoreRedirectToHttps;

// Sending and reading are kept apart because a cut-off body lets the send succeed and fails only
// in a later read.
struct Fetched {
    bool sent = false;
    bool readOk = true;
    std::string body;
    std::string rawHeaders;
};

// Fetches `path` with GET through new handles and collects what a test may want to compare. It
// reads and queries even after a failed send, so the result shows what the backend gives in that
// case.
Fetched FetchThroughHandles(int port, std::string_view path, std::string_view headers) {
    Fetched result;
    net::Handle* session =
        net::OpenSession("Agent/1", net::AccessDirect, std::nullopt, std::nullopt, 0);
    net::Handle* connection = net::Connect(session, "127.0.0.1", port, std::nullopt, std::nullopt,
                                           net::ServiceHttp, 0, 0);
    net::Handle* request =
        net::OpenRequest(connection, "GET", path, "HTTP/1.1", std::nullopt, PlainFlags, 0);
    EXPECT_NE(request, nullptr);
    if (request != nullptr) {
        result.sent = net::SendRequest(request, headers, "");
        char buffer[1024];
        std::uint32_t read = 0;
        // The assignment keeps the outcome of the last read. Success with 0 bytes is the normal
        // end and leaves readOk true; a failed read ends the loop with readOk false, and nothing
        // from that call is appended.
        while ((result.readOk = net::ReadResponse(request, buffer, sizeof buffer, &read)) &&
               read > 0) {
            result.body.append(buffer, read);
        }
        std::string raw(5000, ' ');
        // Goes in as the size of the buffer and comes back as the length of the text, which the
        // cut below relies on.
        std::uint32_t length = 5000;
        if (net::QueryResponseInfo(request, net::QueryRawHeadersCrlf, raw.data(), &length,
                                   nullptr)) {
            result.rawHeaders = raw.substr(0, length);
        }
    }
    // Children are closed before their parents, also when no request could be opened.
    net::CloseHandle(request);
    net::CloseHandle(connection);
    net::CloseHandle(session);
    return result;
}

TEST(WindowsInternetTest, WinInetPutsHostAndTheAgentBeforeTheBlockAndAddsNothingElse) {
    LoopbackServer server;
    // The explicit length keeps the NUL in the body, so the test also shows that reading does not
    // stop there.
    server.Route("/img", Reply(200, std::string("a\0b", 3), {"X-One: 1"}));
    const Fetched result = FetchThroughHandles(
        server.Port(), "/img", "Accept: */*\r\nReferer: http://x/\r\nAccept-Language: zh-cn");
    EXPECT_TRUE(result.sent);
    EXPECT_TRUE(result.readOk);
    EXPECT_EQ(result.body, std::string("a\0b", 3));
    // Raw headers from the handles include the status line, unlike GetAllResponseHeaders of the
    // request object.
    EXPECT_EQ(result.rawHeaders, "HTTP/1.1 200 OK\r\nX-One: 1\r\nContent-Length: 3\r\n\r\n");
    // The block comes without a final line break and still ends correctly. There is no Connection
    // line, which the request object does add.
    EXPECT_EQ(server.LastRequest().head,
              "GET /img HTTP/1.1\r\nHost: " + server.HostPort() +
                  "\r\nUser-Agent: Agent/1\r\nAccept: */*\r\n"
                  "Referer: http://x/\r\nAccept-Language: zh-cn\r\n\r\n");
}

TEST(WindowsInternetTest, ALoneLineBreakInTheBlockCannotAddALine) {
    // WinINet itself breaks lines at a lone LF; the backend drops such a line.
    LoopbackServer server;
    server.Route("/", Reply(200));
    // The first line holds a lone LF and the second a lone CR. Each is dropped with the text after
    // its break, and X-C shows that the rest of the block is still sent.
    FetchThroughHandles(server.Port(), "/", "X-A: 1\nInjected: 1\r\nX-B: 2\rInjected: 2\r\nX-C: 3");
    const std::string head = server.LastRequest().head;
    EXPECT_EQ(head.find("Injected"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nX-C: 3\r\n"), std::string::npos) << head;
}

TEST(WindowsInternetTest, AShortBodyFailsTheLastReadAndKeepsWhatArrived) {
    // Wine's WinINet reports the early end as the end of the data.
    LoopbackServer server;
    // Announces 10000 bytes and closes after 3000.
    server.Route("/cut", CloseMidBody(std::string(3000, 'c'), 10000));
    const Fetched result = FetchThroughHandles(server.Port(), "/cut", "");
    EXPECT_TRUE(result.sent);
    EXPECT_FALSE(result.readOk);
    // All 3000 bytes have to come from successful reads, since the helper appends nothing from the
    // failing one.
    EXPECT_EQ(result.body, std::string(3000, 'c'));
    EXPECT_EQ(result.rawHeaders, "HTTP/1.1 200 OK\r\nContent-Length: 10000\r\n\r\n");
}

TEST(WindowsInternetTest, WithoutAResponseNothingCanBeReadOrQueriedAndAChildOutlivesItsParent) {
    // WinINet under Wine reads an empty body and queries headers of a request
    // that never got a response, and WinINet ends a parent's children with it.
    LoopbackServer server;
    server.Route("/", Reply(200, "x"));
    const int refusedPort = RefusedPort();
    net::Handle* session = net::OpenSession("A", net::AccessDirect, std::nullopt, std::nullopt, 0);
    // Two connections share the session: one leads to a port that refuses, the other to the
    // server.
    net::Handle* dead = net::Connect(session, "127.0.0.1", refusedPort, std::nullopt, std::nullopt,
                                     net::ServiceHttp, 0, 0);
    net::Handle* live = net::Connect(session, "127.0.0.1", server.Port(), std::nullopt,
                                     std::nullopt, net::ServiceHttp, 0, 0);
    net::Handle* unanswered =
        net::OpenRequest(dead, "GET", "/", "HTTP/1.1", std::nullopt, PlainFlags, 0);
    ASSERT_NE(unanswered, nullptr);
    char buffer[64];
    std::uint32_t length = sizeof buffer;
    EXPECT_FALSE(net::QueryResponseInfo(unanswered, net::QueryRawHeadersCrlf, buffer, &length,
                                        nullptr));  // not sent yet
    EXPECT_FALSE(net::SendRequest(unanswered, "", ""));
    // Starts at a value the call cannot leave by chance, so the 0 below proves that a failed read
    // sets the count.
    std::uint32_t read = 99;
    EXPECT_FALSE(net::ReadResponse(unanswered, buffer, sizeof buffer, &read));
    EXPECT_EQ(read, 0u);
    EXPECT_FALSE(
        net::QueryResponseInfo(unanswered, net::QueryRawHeadersCrlf, buffer, &length, nullptr));

    // The session goes first, on purpose. The connection `live` must still be able to open, send
    // and read a request after this.
    EXPECT_TRUE(net::CloseHandle(session));
    net::Handle* request =
        net::OpenRequest(live, "GET", "/", "HTTP/1.1", std::nullopt, PlainFlags, 0);
    ASSERT_NE(request, nullptr);
    EXPECT_TRUE(net::SendRequest(request, "", ""));
    EXPECT_TRUE(net::ReadResponse(request, buffer, sizeof buffer, &read));
    EXPECT_EQ(std::string(buffer, read), "x");
    EXPECT_FALSE(net::QueryResponseInfo(request, 19, buffer, &length, nullptr));  // not offered
    // The session is already closed and so not in the list. The others must each still close
    // successfully, which they could not if they had ended with their parent.
    for (net::Handle* handle : {unanswered, dead, request, live}) {
        EXPECT_TRUE(net::CloseHandle(handle));
    }
}

// ---- failure reasons and limits ----------------------------------------------------------

TEST(WindowsFailureTest, BothFacilitiesNameWhyARequestFailed) {
    // Taken once, so both facilities try the same port.
    const int refusedPort = RefusedPort();
    struct Case {
        std::string host;
        int port;
        FailureReason reason;
    };
    // The top-level name .invalid is reserved and never resolves, so the second case fails at the
    // name and its port is never tried.
    const std::vector<Case> cases = {
        {"127.0.0.1", refusedPort, FailureReason::ConnectionRefused},
        {"no-such-host.invalid", 80, FailureReason::NameNotResolved},
    };
    // Stands outside the loop, so each round's request object is released while the thread is
    // still set up.
    ScopedRequestThread thread;
    for (const Case& c : cases) {
        auto object = CreateHttpRequestObject();
        ASSERT_NE(object, nullptr);
        ASSERT_TRUE(
            object->Open("GET", "http://" + c.host + ":" + std::to_string(c.port) + "/", false));
        EXPECT_FALSE(object->Send());
        // The same reason is expected from both facilities, so a caller can treat a failure alike
        // whichever one it used.
        EXPECT_EQ(object->LastFailure().reason, c.reason) << c.host;

        net::Handle* session =
            net::OpenSession("A", net::AccessDirect, std::nullopt, std::nullopt, 0);
        net::Handle* connection = net::Connect(session, c.host, c.port, std::nullopt, std::nullopt,
                                               net::ServiceHttp, 0, 0);
        net::Handle* request =
            net::OpenRequest(connection, "GET", "/", "HTTP/1.1", std::nullopt, PlainFlags, 0);
        EXPECT_FALSE(net::SendRequest(request, "", ""));
        // The reason belongs to the request handle, so it is read before the handles are closed.
        EXPECT_EQ(net::LastFailure(request).reason, c.reason) << c.host;
        for (net::Handle* handle : {request, connection, session}) {
            net::CloseHandle(handle);
        }
    }
}

TEST(WindowsFailureTest, ABodyPastItsCeilingAndAHookThatSaysStopEndTheTransfer) {
    LoopbackServer server;
    server.Route("/big", Reply(200, std::string(5000, 'b')));
    ScopedRequestThread thread;
    auto object = CreateHttpRequestObject();
    ASSERT_TRUE(object->Open("GET", server.Url("/big"), false));
    // Set after Open and before Send, which is where the object takes in the body: 5000 bytes
    // against a ceiling of 1000.
    object->SetLimits({.maxBodyBytes = 1000});
    EXPECT_FALSE(object->Send());
    EXPECT_EQ(object->LastFailure().reason, FailureReason::TooLarge);
    // The response had begun, so its status remains readable although the send failed.
    EXPECT_EQ(object->Status(), 200);
    EXPECT_LE(object->ResponseBody().size(), 1000u);

    net::Handle* session = net::OpenSession("A", net::AccessDirect, std::nullopt, std::nullopt, 0);
    net::Handle* connection = net::Connect(session, "127.0.0.1", server.Port(), std::nullopt,
                                           std::nullopt, net::ServiceHttp, 0, 0);
    net::Handle* request =
        net::OpenRequest(connection, "GET", "/big", "HTTP/1.1", std::nullopt, PlainFlags, 0);
    ASSERT_TRUE(net::SetRequestLimits(request, {.maxBodyBytes = 1000}));
    // The same ceiling does not fail this send, since with handles the body is fetched by
    // ReadResponse and the limit shows there.
    ASSERT_TRUE(net::SendRequest(request, "", ""));
    char buffer[1024];
    std::uint32_t read = 0;
    // The buffer of 1024 bytes is larger than the ceiling of 1000, and the very first read has to
    // fail.
    EXPECT_FALSE(net::ReadResponse(request, buffer, sizeof buffer, &read));
    EXPECT_EQ(net::LastFailure(request).reason, FailureReason::TooLarge);
    {
        // A hook that returns false asks for the transfer to stop. It applies to both facilities
        // and only within this block.
        ScopedRequestWaitHook stop([] { return false; });
        EXPECT_FALSE(net::SendRequest(request, "", ""));
        // The request failed as TooLarge before, so this also shows that a new send replaces the
        // old reason.
        EXPECT_EQ(net::LastFailure(request).reason, FailureReason::Aborted);
        // The object has to be opened again before its second send; its earlier reason must give
        // way in the same manner.
        ASSERT_TRUE(object->Open("GET", server.Url("/big"), false));
        EXPECT_FALSE(object->Send());
        EXPECT_EQ(object->LastFailure().reason, FailureReason::Aborted);
    }
    for (net::Handle* handle : {request, connection, session}) {
        net::CloseHandle(handle);
    }
}

}  // namespace
}  // namespace tavelloq::platform
