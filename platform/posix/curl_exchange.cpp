#include "platform/posix/curl_exchange.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <utility>

#include "platform/http_settings.h"
#include "platform/large_buffer.h"

namespace tavelloq::platform::curl {
namespace {

using Clock = std::chrono::steady_clock;

// curl's receive buffer. Measured in pairs against curl writing to /dev/null, on
// servers that write 1 MiB pieces or send with sendfile(2), bodies of 10 MB to
// 256 MiB: with 100 KB the routines took a median 1.14-1.45x curl's time, with
// 128 KB 1.48-1.61x (up to 2.1x), with libcurl's own 16 KB up to 2x.
constexpr long CurlBufferBytes = 100 * 1024;
// The most body bytes held for a piecewise reader: a few of curl's pieces (a piece
// that does not fit pauses the transfer, and curl then keeps a copy of it).
constexpr std::size_t HeldBodyBytes = 4 * CurlBufferBytes;
// The hook is called at least every RequestWaitSlice: the waits between calls
// are half of it, so that the work of a transfer step fits in the other half.
constexpr auto PollSlice = RequestWaitSlice / 2;

bool IsHttps(std::string_view url) {
    return http::StartsWithIgnoringCase(url, "https://");
}

std::string FieldLine(const http::HeaderFields::Field& field) {
    // "Name;" is curl's way to send a header with an empty value ("Name:" alone removes one).
    return field.second.empty() ? field.first + ";" : field.first + ": " + field.second;
}

int StatusOfLine(std::string_view line) {
    const auto space = line.find(' ');
    if (space == std::string_view::npos) {
        return 0;
    }
    int status = 0;
    for (std::size_t i = space + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        status = status * 10 + (line[i] - '0');
        if (status > 999) {
            return 0;
        }
    }
    return status;
}

// The value of a Content-Length line; nothing for another line or a value that is no number.
std::optional<std::uint64_t> ContentLengthOfLine(std::string_view line) {
    constexpr std::string_view FieldName = "Content-Length:";
    if (!http::StartsWithIgnoringCase(line, FieldName)) {
        return std::nullopt;
    }
    const std::string_view value = http::TrimBlanks(line.substr(FieldName.size()));
    if (value.empty() || value.size() > 19) {
        return std::nullopt;
    }
    std::uint64_t length = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        length = length * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return length;
}

bool IsTlsFailure(CURLcode code) {
    switch (code) {
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_USE_SSL_FAILED:
            return true;
        default:
            return false;
    }
}

// The reason for a result of curl's that no stop of our own explains.
FailureReason ReasonOfResult(CURLcode code, bool headersDone) {
    if (IsTlsFailure(code)) {
        return FailureReason::Tls;
    }
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return FailureReason::TimedOut;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return FailureReason::NameNotResolved;
        case CURLE_COULDNT_CONNECT:
            return FailureReason::ConnectionRefused;
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_BAD_CONTENT_ENCODING:
            return headersDone ? FailureReason::CutOff : FailureReason::BadResponse;
        case CURLE_FILESIZE_EXCEEDED:
            return FailureReason::TooLarge;
        default:
            return FailureReason::Other;
    }
}

}  // namespace

// One request and its response on one easy handle.
class Exchange::Hop {
  public:
    Hop(CURLM* multi, const RequestPlan& plan, Clock::time_point deadline)
        : multi_(multi), plan_(plan), deadline_(deadline) {}

    ~Hop() {
        if (added_) {
            curl_multi_remove_handle(multi_, easy_.get());
        }
    }

    bool Start();
    bool AwaitHeaders() {
        DriveUntil([this] { return headersDone_; });
        return headersDone_;
    }
    std::optional<std::string> RedirectTarget() const {
        char* target = nullptr;
        if (curl_easy_getinfo(easy_.get(), CURLINFO_REDIRECT_URL, &target) != CURLE_OK ||
            target == nullptr) {
            return std::nullopt;
        }
        return std::string(target);
    }
    curl_off_t ContentLength() const {
        curl_off_t length = -1;
        curl_easy_getinfo(easy_.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        return length;
    }
    std::size_t Read(char* out, std::size_t size);
    std::string ReadAll();
    bool Failed() const {
        return done_ && (result_ != CURLE_OK || failure_.reason != FailureReason::None);
    }
    TransferFailure Failure() const;

    int status_ = 0;
    std::string statusLine_;
    std::vector<std::string> headerLines_;

  private:
    static std::size_t OnHeader(char* data, std::size_t, std::size_t count, void* self) {
        Hop* hop = static_cast<Hop*>(self);
        try {
            return hop->Header(std::string_view(data, count));
        } catch (const std::bad_alloc&) {  // must not unwind through curl
            hop->Stop(FailureReason::TooLarge, "out of memory for the response headers");
            return 0;
        }
    }
    static std::size_t OnBody(char* data, std::size_t, std::size_t count, void* self) {
        return static_cast<Hop*>(self)->Body(std::string_view(data, count));
    }
    static int OnProgress(void* self, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
        return static_cast<Hop*>(self)->Progress(down, up);
    }
    // Called once the connection is ready for the request, a new one or one kept
    // from an earlier hop.
    static int OnConnected(void* self, char*, char*, int, int) {
        Hop* hop = static_cast<Hop*>(self);
        hop->connected_ = true;
        hop->lastActivity_ = Clock::now();
        return CURL_PREREQFUNC_OK;
    }

    http::HeaderFields FieldsToSend(std::string* proxyAuthorization, bool* hasProxyAuthorization);
    bool BuildHeaderLists(const http::HeaderFields& fields, const std::string* proxyAuthorization,
                          const std::string& proxy);
    void SetConnectionOptions(const std::string& proxy);
    void SetRequestOptions(const http::HeaderFields& fields);
    void SetCallbacks();

    std::size_t Header(std::string_view line);
    void EndOfHeaders();
    std::size_t Body(std::string_view bytes);
    bool AcceptBodyBytes(std::size_t count);
    int Progress(curl_off_t down, curl_off_t up);
    template <class Satisfied>
    void DriveUntil(Satisfied satisfied);
    bool MayGoOn();
    void Stop(FailureReason reason, std::string message);
    void CollectDone();
    void Resume();
    std::size_t Held() const { return held_.size() - readFrom_; }

    CURLM* multi_;
    const RequestPlan& plan_;
    Clock::time_point deadline_;
    List headers_;  // curl reads the lists until the easy handle is gone
    List proxyHeaders_;
    Easy easy_;
    bool added_ = false;
    bool sendsBody_ = false;
    char errorText_[CURL_ERROR_SIZE] = {};

    bool headersDone_ = false;
    std::string held_;  // body bytes not yet read, from readFrom_ on
    std::size_t readFrom_ = 0;
    BodyBuffer* sink_ = nullptr;         // while set, the body goes straight there
    std::unique_ptr<BodyBuffer> whole_;  // the body of a plan that takes it whole
    std::uint64_t bodyBytes_ = 0;        // accepted so far
    bool paused_ = false;
    bool connected_ = false;  // until then the connect time-out governs
    bool done_ = false;
    CURLcode result_ = CURLE_OK;
    TransferFailure failure_;  // a stop of our own, or the multi handle's failure

    Clock::time_point lastActivity_ = Clock::now();
    Clock::time_point lastHookCall_ = Clock::now();
    curl_off_t lastDown_ = 0;
    curl_off_t lastUp_ = 0;
};

// The caller's fields as they go out: a proxy's credentials are taken out for
// the proxy alone (also inside a CONNECT), never for the server, and framing
// lines are dropped because the layer frames the body itself.
http::HeaderFields Exchange::Hop::FieldsToSend(std::string* proxyAuthorization,
                                               bool* hasProxyAuthorization) {
    http::HeaderFields fields = plan_.headers;
    *hasProxyAuthorization = fields.Take("Proxy-Authorization", proxyAuthorization);
    std::string ignored;
    while (fields.Take("Content-Length", &ignored) || fields.Take("Transfer-Encoding", &ignored)) {
    }
    return fields;
}

// The header lists, with curl's own defaults switched off where the caller
// sent no such field. False when curl runs out of memory.
bool Exchange::Hop::BuildHeaderLists(const http::HeaderFields& fields,
                                     const std::string* proxyAuthorization,
                                     const std::string& proxy) {
    bool ok = true;
    for (const auto& field : fields.Fields()) {
        ok = ok && Append(headers_, FieldLine(field).c_str());
    }
    if (!fields.Has("Accept") && !plan_.defaultAccept) {
        ok = ok && Append(headers_, "Accept:");  // curl's own is "Accept: */*", after User-Agent
    }
    if (sendsBody_ && !fields.Has("Content-Type")) {
        ok = ok && Append(headers_, "Content-Type:");
    }
    if (!fields.Has("Expect")) {
        ok = ok && Append(headers_, "Expect:");
    }
    if (!proxy.empty()) {
        if (proxyAuthorization != nullptr) {
            ok = ok && Append(proxyHeaders_,
                              FieldLine({"Proxy-Authorization", *proxyAuthorization}).c_str());
        }
        ok = ok && Append(proxyHeaders_, "Proxy-Connection:");
    }
    return ok;
}

// Where the request goes and how: address, protocol, proxy, limits, trust, cookies.
void Exchange::Hop::SetConnectionOptions(const std::string& proxy) {
    CURL* e = easy_.get();
    curl_easy_setopt(e, CURLOPT_URL, plan_.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION,
                     plan_.http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, CurlBufferBytes);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorText_);
    // An explicit proxy (or none) and an explicit exemption list, so that the
    // environment's proxy variables never change where a request goes.
    curl_easy_setopt(e, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(e, CURLOPT_NOPROXY, plan_.noProxy.c_str());
    curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, plan_.connectTimeoutMs);
    if (const HttpSettings* settings = InstalledHttpSettings();
        settings != nullptr && !settings->trustedCertificatesPem.empty()) {
        const std::string& pem = settings->trustedCertificatesPem;
        curl_blob blob{const_cast<char*>(pem.data()), pem.size(), CURL_BLOB_COPY};
        curl_easy_setopt(e, CURLOPT_CAINFO_BLOB, &blob);
    }
    if (plan_.cookieShare != nullptr) {
        curl_easy_setopt(e, CURLOPT_SHARE, plan_.cookieShare);
        curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");  // the cookie engine, nothing read from disk
    }
}

// What the request says: headers, agent, referrer, method and body.
void Exchange::Hop::SetRequestOptions(const http::HeaderFields& fields) {
    CURL* e = easy_.get();
    curl_easy_setopt(e, CURLOPT_HEADEROPT, CURLHEADER_SEPARATE);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers_.get());
    curl_easy_setopt(e, CURLOPT_PROXYHEADER, proxyHeaders_.get());
    if (!plan_.userAgent.empty() && !fields.Has("User-Agent")) {
        curl_easy_setopt(e, CURLOPT_USERAGENT, plan_.userAgent.c_str());
    }
    if (!plan_.referer.empty() && !fields.Has("Referer")) {
        curl_easy_setopt(e, CURLOPT_REFERER, plan_.referer.c_str());
    }
    const std::string_view method = plan_.method;
    if (method == "HEAD" && !sendsBody_) {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    }
    if (sendsBody_) {
        static const char NoBytes[] = "";
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(plan_.body.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, plan_.body.empty() ? NoBytes : plan_.body.data());
    }
    if (method != "GET" && method != "POST") {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, plan_.method.c_str());
    }
}

void Exchange::Hop::SetCallbacks() {
    CURL* e = easy_.get();
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Hop::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Hop::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Hop::OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &Hop::OnConnected);
    curl_easy_setopt(e, CURLOPT_PREREQDATA, this);
}

bool Exchange::Hop::Start() {
    easy_.reset(curl_easy_init());
    if (!easy_) {
        Stop(FailureReason::Other, "out of memory");
        return false;
    }
    const std::string& proxy = IsHttps(plan_.url) ? plan_.proxy.forHttps : plan_.proxy.forHttp;
    const std::string_view method = plan_.method;
    sendsBody_ = method != "GET" && (method != "HEAD" || !plan_.body.empty());

    std::string proxyAuthorization;
    bool hasProxyAuthorization = false;
    const http::HeaderFields fields = FieldsToSend(&proxyAuthorization, &hasProxyAuthorization);
    if (!BuildHeaderLists(fields, hasProxyAuthorization ? &proxyAuthorization : nullptr, proxy)) {
        Stop(FailureReason::Other, "out of memory");
        return false;
    }
    SetConnectionOptions(proxy);
    SetRequestOptions(fields);
    SetCallbacks();
    if (const CURLMcode code = curl_multi_add_handle(multi_, easy_.get()); code != CURLM_OK) {
        Stop(FailureReason::Other, curl_multi_strerror(code));
        return false;
    }
    added_ = true;
    return true;
}

std::size_t Exchange::Hop::Header(std::string_view line) {
    lastActivity_ = Clock::now();
    if (headersDone_) {
        return line.size();  // trailers after a chunked body
    }
    std::string_view content = line;
    while (!content.empty() && (content.back() == '\n' || content.back() == '\r')) {
        content.remove_suffix(1);
    }
    if (content.starts_with("HTTP/")) {
        statusLine_ = content;
        status_ = StatusOfLine(content);
        headerLines_.clear();
    } else if (content.empty()) {
        if (status_ >= 200) {
            EndOfHeaders();
            if (failure_.reason != FailureReason::None) {
                return 0;  // ends the transfer
            }
        } else {  // the end of an interim (1xx) response: the real one follows
            statusLine_.clear();
            status_ = 0;
            headerLines_.clear();
        }
    } else if (!statusLine_.empty()) {
        headerLines_.emplace_back(content);
    }
    return line.size();
}

void Exchange::Hop::EndOfHeaders() {
    headersDone_ = true;
    if (plan_.method == "HEAD") {
        // A response to HEAD has no body, whatever its headers announce; curl
        // knows that only when it sent the HEAD itself (not with a body).
        done_ = true;
        return;
    }
    if (status_ == 204 || status_ == 304) {
        return;
    }
    const std::uint64_t ceiling = plan_.limits.maxBodyBytes;
    std::uint64_t announced = 0;
    bool chunked = false;
    for (const std::string& line : headerLines_) {
        if (const auto length = ContentLengthOfLine(line)) {
            if (ceiling != 0 && *length > ceiling) {
                Stop(FailureReason::TooLarge, "the response announces " + std::to_string(*length) +
                                                  " body bytes, more than the limit of " +
                                                  std::to_string(ceiling));
                return;
            }
            announced = *length;
        } else if (http::StartsWithIgnoringCase(line, "Transfer-Encoding:")) {
            chunked = true;  // the length, if any, is not the body's
        }
    }
    // A body taken whole gets its room now, before its first byte, so that the
    // pages of a large one are faulted in ahead of it from the start. Not the
    // body of a redirect about to be followed: it is dropped.
    if (plan_.bodyWhole && !(plan_.followRedirects && http::IsFollowedRedirect(status_))) {
        whole_ = std::make_unique<BodyBuffer>(chunked ? 0 : announced, ceiling);
        sink_ = whole_.get();
    }
}

// Whether `count` more body bytes stay within the ceiling; stops the transfer when not.
bool Exchange::Hop::AcceptBodyBytes(std::size_t count) {
    const std::uint64_t ceiling = plan_.limits.maxBodyBytes;
    if (ceiling != 0 && bodyBytes_ + count > ceiling) {
        Stop(FailureReason::TooLarge,
             "the body passed the limit of " + std::to_string(ceiling) + " bytes");
        return false;
    }
    bodyBytes_ += count;
    return true;
}

std::size_t Exchange::Hop::Body(std::string_view bytes) {
    lastActivity_ = Clock::now();
    if (done_) {  // the response to a HEAD has ended, or a stop of ours
        return failure_.reason == FailureReason::None ? bytes.size() : 0;
    }
    if (sink_ == nullptr && Held() > 0 && Held() + bytes.size() > HeldBodyBytes) {
        paused_ = true;  // curl keeps these bytes and hands them over again on resuming
        return CURL_WRITEFUNC_PAUSE;
    }
    if (!AcceptBodyBytes(bytes.size())) {
        return 0;  // ends the transfer
    }
    try {
        if (sink_ != nullptr) {
            sink_->Append(bytes);
            return bytes.size();
        }
        if (readFrom_ > 0) {
            held_.erase(0, readFrom_);
            readFrom_ = 0;
        }
        held_.append(bytes);
    } catch (const std::bad_alloc&) {
        Stop(FailureReason::TooLarge, "out of memory for the body");
        return 0;
    }
    return bytes.size();
}

int Exchange::Hop::Progress(curl_off_t down, curl_off_t up) {
    const auto now = Clock::now();
    if (down != lastDown_ || up != lastUp_) {
        lastDown_ = down;
        lastUp_ = up;
        lastActivity_ = now;
        return 0;
    }
    if (!connected_) {
        lastActivity_ = now;  // still connecting: the connect time-out governs
        return 0;
    }
    const bool sending = sendsBody_ && up < static_cast<curl_off_t>(plan_.body.size());
    const long limit = sending ? plan_.sendIdleMs : plan_.receiveIdleMs;
    if (limit > 0 && now - lastActivity_ > std::chrono::milliseconds(limit)) {
        Stop(FailureReason::TimedOut, "no data for " + std::to_string(limit) + " ms");
        return 1;  // aborts the transfer
    }
    return 0;
}

// Records why the transfer ends; the first reason stands.
void Exchange::Hop::Stop(FailureReason reason, std::string message) {
    if (failure_.reason == FailureReason::None) {
        failure_ = {reason, std::move(message)};
    }
    done_ = true;
}

// The deadline and the thread's hook, looked at between waits.
bool Exchange::Hop::MayGoOn() {
    const auto now = Clock::now();
    if (now >= deadline_) {
        Stop(FailureReason::TimedOut,
             "the deadline of " + std::to_string(plan_.limits.deadline.count()) + " ms passed");
        return false;
    }
    if (now - lastHookCall_ >= PollSlice) {
        lastHookCall_ = now;
        if (!RequestMayKeepWaiting()) {
            Stop(FailureReason::Aborted, "ended by the thread's wait hook");
            return false;
        }
    }
    return true;
}

template <class Satisfied>
void Exchange::Hop::DriveUntil(Satisfied satisfied) {
    // Time spent away from the transfer (the caller busy between reads) is not idleness.
    lastActivity_ = Clock::now();
    while (!done_ && !satisfied()) {
        int running = 0;
        if (const CURLMcode code = curl_multi_perform(multi_, &running); code != CURLM_OK) {
            Stop(FailureReason::Other, curl_multi_strerror(code));
            return;
        }
        CollectDone();
        if (done_ || satisfied() || !MayGoOn()) {
            return;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now());
        const auto wait =
            std::clamp(left, std::chrono::milliseconds(0), std::chrono::milliseconds(PollSlice));
        if (const CURLMcode code =
                curl_multi_poll(multi_, nullptr, 0, static_cast<int>(wait.count()), nullptr);
            code != CURLM_OK) {
            Stop(FailureReason::Other, curl_multi_strerror(code));
            return;
        }
    }
}

void Exchange::Hop::CollectDone() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy_.get()) {
            done_ = true;
            result_ = message->data.result;
        }
    }
}

TransferFailure Exchange::Hop::Failure() const {
    if (failure_.reason != FailureReason::None) {
        return failure_;
    }
    if (!done_ || result_ == CURLE_OK) {
        return {};
    }
    return {ReasonOfResult(result_, headersDone_),
            errorText_[0] != '\0' ? std::string(errorText_) : curl_easy_strerror(result_)};
}

void Exchange::Hop::Resume() {
    if (paused_) {
        paused_ = false;
        curl_easy_pause(easy_.get(), CURLPAUSE_CONT);  // may hand over bytes at once
    }
}

std::size_t Exchange::Hop::Read(char* out, std::size_t size) {
    std::size_t copied = 0;
    while (copied < size) {
        if (Held() > 0) {
            const std::size_t count = std::min(size - copied, Held());
            std::memcpy(out + copied, held_.data() + readFrom_, count);
            readFrom_ += count;
            copied += count;
            if (readFrom_ == held_.size()) {
                held_.clear();
                readFrom_ = 0;
            }
            continue;
        }
        if (paused_) {
            Resume();
            continue;
        }
        if (done_) {
            break;
        }
        DriveUntil([this] { return Held() > 0; });
    }
    return copied;
}

std::string Exchange::Hop::ReadAll() {
    try {
        if (!whole_) {  // a plan that reads in pieces, or a redirect not followed
            const curl_off_t length = ContentLength();
            whole_ = std::make_unique<BodyBuffer>(
                length > 0 ? static_cast<std::uint64_t>(length) : 0, plan_.limits.maxBodyBytes);
        }
        whole_->Append(std::string_view(held_).substr(readFrom_));
        std::string().swap(held_);
        readFrom_ = 0;
        sink_ = whole_.get();
        Resume();
        DriveUntil([] { return false; });
        sink_ = nullptr;
        std::string body = whole_->Take();
        whole_.reset();
        return body;
    } catch (const std::bad_alloc&) {
        sink_ = nullptr;
        whole_.reset();
        Stop(FailureReason::TooLarge, "out of memory for the body");
        return {};
    }
}

// ---- Exchange ---------------------------------------------------------------------------

Exchange::Exchange(RequestPlan plan) : plan_(std::move(plan)) {
    EnsureGlobalInit();
    multi_.reset(curl_multi_init());
    if (plan_.limits.deadline.count() > 0) {
        deadline_ = Clock::now() + plan_.limits.deadline;
    }
}

Exchange::~Exchange() = default;

bool Exchange::AwaitResponse() {
    hop_.reset();
    failure_ = {};
    if (!multi_) {
        failure_ = {FailureReason::Other, "out of memory"};
        return false;
    }
    if (!http::IsMethodToken(plan_.method)) {
        failure_ = {FailureReason::Other, "not an HTTP method"};
        return false;
    }
    for (int redirects = 0;; ++redirects) {
        hop_.reset();  // an abandoned hop's connection is closed, not reused
        hop_ = std::make_unique<Hop>(multi_.get(), plan_, deadline_);
        if (!hop_->Start() || !hop_->AwaitHeaders()) {
            failure_ = hop_->Failure();
            hop_.reset();
            return false;
        }
        const int status = hop_->status_;
        if (!plan_.followRedirects || !http::IsFollowedRedirect(status)) {
            return true;
        }
        const auto target = hop_->RedirectTarget();
        if (!target || !(http::StartsWithIgnoringCase(*target, "http://") || IsHttps(*target))) {
            return true;
        }
        const bool fromHttps = IsHttps(plan_.url);
        const bool toHttps = IsHttps(*target);
        if ((fromHttps && !toHttps) || (!fromHttps && toHttps && !plan_.followHttpToHttps)) {
            return true;  // not followed: the redirect itself is the response
        }
        if (redirects == plan_.maxRedirects) {
            failure_ = {FailureReason::TooManyRedirects,
                        "more than " + std::to_string(plan_.maxRedirects) + " redirects"};
            hop_.reset();
            return false;
        }
        // 301 and 302 turn a POST into a GET, 303 turns everything but HEAD into a
        // GET; 307 and 308 repeat the request as it was.
        if ((status == 303 && plan_.method != "HEAD") ||
            ((status == 301 || status == 302) && plan_.method == "POST")) {
            plan_.method = "GET";
            plan_.body = {};
        }
        plan_.url = *target;
    }
}

int Exchange::Status() const {
    return hop_ ? hop_->status_ : 0;
}

const std::string& Exchange::StatusLine() const {
    static const std::string NoLine;
    return hop_ ? hop_->statusLine_ : NoLine;
}

const std::vector<std::string>& Exchange::HeaderLines() const {
    static const std::vector<std::string> NoLines;
    return hop_ ? hop_->headerLines_ : NoLines;
}

curl_off_t Exchange::ContentLength() const {
    return hop_ ? hop_->ContentLength() : -1;
}

std::size_t Exchange::Read(char* out, std::size_t size) {
    return hop_ ? hop_->Read(out, size) : 0;
}

std::string Exchange::ReadAll() {
    return hop_ ? hop_->ReadAll() : std::string();
}

bool Exchange::Failed() const {
    return !hop_ || hop_->Failed();
}

TransferFailure Exchange::Failure() const {
    return hop_ ? hop_->Failure() : failure_;
}

// ---- the shared cookie store --------------------------------------------------------------

namespace {

std::array<std::mutex, CURL_LOCK_DATA_LAST>& ShareLocks() {
    static auto* locks =
        new std::array<std::mutex, CURL_LOCK_DATA_LAST>;  // lives as long as the store
    return *locks;
}

void LockShare(CURL*, curl_lock_data data, curl_lock_access, void*) {
    ShareLocks()[static_cast<std::size_t>(data)].lock();
}

void UnlockShare(CURL*, curl_lock_data data, void*) {
    ShareLocks()[static_cast<std::size_t>(data)].unlock();
}

}  // namespace

CURLSH* SharedCookieStore() {
    static CURLSH* store = [] {
        EnsureGlobalInit();
        ShareLocks();
        CURLSH* share = curl_share_init();
        if (share != nullptr) {
            curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &LockShare);
            curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &UnlockShare);
            curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        }
        return share;
    }();
    return store;
}

}  // namespace tavelloq::platform::curl
