#include "platform/posix/curl_exchange.h"
#include "platform/http_settings.h"
#include "platform/large_buffer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>

namespace tavelloq::platform::curl {
namespace {

using Clock = std::chrono::steady_clock;

constexpr long kPollMs = 50;                          // how often time limits are checked
constexpr long kCurlBufferBytes = 64 * 1024;          // curl's receive buffer
constexpr std::size_t kHeldBodyBytes = 1024 * 1024;   // body bytes held for a piecewise reader
constexpr std::size_t kMaxReserveBytes = 512u << 20;  // trust a Content-Length this far

bool IsFollowedRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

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

}  // namespace

// One request and its response on one easy handle.
class Exchange::Hop {
  public:
    Hop(CURLM* multi, const RequestPlan& plan) : multi_(multi), plan_(plan) {}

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
    void ReadAll(std::string& out);
    bool Failed() const { return done_ && result_ != CURLE_OK; }

    int status_ = 0;
    std::string statusLine_;
    std::vector<std::string> headerLines_;

  private:
    static std::size_t OnHeader(char* data, std::size_t, std::size_t count, void* self) {
        return static_cast<Hop*>(self)->Header(std::string_view(data, count));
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

    std::size_t Header(std::string_view line);
    std::size_t Body(std::string_view bytes);
    int Progress(curl_off_t down, curl_off_t up);
    template <class Satisfied>
    void DriveUntil(Satisfied satisfied);
    void CollectDone();
    std::size_t Held() const { return held_.size() - readFrom_; }

    CURLM* multi_;
    const RequestPlan& plan_;
    List headers_;  // curl reads the lists until the easy handle is gone
    List proxyHeaders_;
    Easy easy_;
    bool added_ = false;
    bool sendsBody_ = false;

    bool headersDone_ = false;
    std::string held_;  // body bytes not yet read, from readFrom_ on
    std::size_t readFrom_ = 0;
    std::string* sink_ = nullptr;  // while set, the body goes straight there
    bool paused_ = false;
    bool connected_ = false;  // until then the connect time-out governs
    bool done_ = false;
    CURLcode result_ = CURLE_OK;

    Clock::time_point lastActivity_ = Clock::now();
    curl_off_t lastDown_ = 0;
    curl_off_t lastUp_ = 0;
};

bool Exchange::Hop::Start() {
    easy_.reset(curl_easy_init());
    if (!easy_) {
        return false;
    }
    CURL* e = easy_.get();
    const bool https = IsHttps(plan_.url);
    const std::string& proxy = https ? plan_.proxy.forHttps : plan_.proxy.forHttp;

    // The caller's fields; a proxy's credentials go to the proxy alone (also
    // inside a CONNECT), never to the server.
    http::HeaderFields fields = plan_.headers;
    std::string proxyAuthorization;
    const bool hasProxyAuthorization = fields.Take("Proxy-Authorization", &proxyAuthorization);
    std::string ignored;
    // The layer frames the body itself; a caller's framing lines would contradict it.
    while (fields.Take("Content-Length", &ignored) || fields.Take("Transfer-Encoding", &ignored)) {
    }

    const std::string_view method = plan_.method;
    sendsBody_ = method != "GET" && (method != "HEAD" || !plan_.body.empty());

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
        if (hasProxyAuthorization) {
            ok = ok && Append(proxyHeaders_,
                              FieldLine({"Proxy-Authorization", proxyAuthorization}).c_str());
        }
        ok = ok && Append(proxyHeaders_, "Proxy-Connection:");
    }
    if (!ok) {
        return false;
    }

    curl_easy_setopt(e, CURLOPT_URL, plan_.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION,
                     plan_.http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kCurlBufferBytes);
    // An explicit proxy (or none) and an explicit exemption list, so that the
    // environment's proxy variables never change where a request goes.
    curl_easy_setopt(e, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(e, CURLOPT_NOPROXY, plan_.noProxy.c_str());
    curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(e, CURLOPT_HEADEROPT, CURLHEADER_SEPARATE);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers_.get());
    curl_easy_setopt(e, CURLOPT_PROXYHEADER, proxyHeaders_.get());
    if (!plan_.userAgent.empty() && !fields.Has("User-Agent")) {
        curl_easy_setopt(e, CURLOPT_USERAGENT, plan_.userAgent.c_str());
    }
    if (!plan_.referer.empty() && !fields.Has("Referer")) {
        curl_easy_setopt(e, CURLOPT_REFERER, plan_.referer.c_str());
    }
    if (plan_.cookieShare != nullptr) {
        curl_easy_setopt(e, CURLOPT_SHARE, plan_.cookieShare);
        curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");  // the cookie engine, nothing read from disk
    }
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, plan_.connectTimeoutMs);
    if (const HttpSettings* settings = InstalledHttpSettings();
        settings != nullptr && !settings->trustedCertificatesPem.empty()) {
        const std::string& pem = settings->trustedCertificatesPem;
        curl_blob blob{const_cast<char*>(pem.data()), pem.size(), CURL_BLOB_COPY};
        curl_easy_setopt(e, CURLOPT_CAINFO_BLOB, &blob);
    }

    if (method == "HEAD" && !sendsBody_) {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    }
    if (sendsBody_) {
        static const char kNoBytes[] = "";
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(plan_.body.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, plan_.body.empty() ? kNoBytes : plan_.body.data());
    }
    if (method != "GET" && method != "POST") {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, plan_.method.c_str());
    }

    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Hop::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Hop::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Hop::OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &Hop::OnConnected);
    curl_easy_setopt(e, CURLOPT_PREREQDATA, this);

    if (curl_multi_add_handle(multi_, e) != CURLM_OK) {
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
            headersDone_ = true;
            if (plan_.method == "HEAD") {
                // A response to HEAD has no body, whatever its headers announce; curl
                // knows that only when it sent the HEAD itself (not with a body).
                done_ = true;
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

std::size_t Exchange::Hop::Body(std::string_view bytes) {
    lastActivity_ = Clock::now();
    if (sink_ != nullptr) {
        sink_->append(bytes);
        return bytes.size();
    }
    if (Held() >= kHeldBodyBytes) {
        paused_ = true;  // curl keeps these bytes and hands them over again on resuming
        return CURL_WRITEFUNC_PAUSE;
    }
    if (readFrom_ > 0) {
        held_.erase(0, readFrom_);
        readFrom_ = 0;
    }
    held_.append(bytes);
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
        return 1;  // aborts the transfer
    }
    return 0;
}

template <class Satisfied>
void Exchange::Hop::DriveUntil(Satisfied satisfied) {
    // Time spent away from the transfer (the caller busy between reads) is not idleness.
    lastActivity_ = Clock::now();
    while (!done_ && !satisfied()) {
        int running = 0;
        if (curl_multi_perform(multi_, &running) != CURLM_OK) {
            done_ = true;
            result_ = CURLE_FAILED_INIT;
            return;
        }
        CollectDone();
        if (done_ || satisfied()) {
            return;
        }
        curl_multi_poll(multi_, nullptr, 0, kPollMs, nullptr);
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
            paused_ = false;
            curl_easy_pause(easy_.get(), CURLPAUSE_CONT);  // may hand over bytes at once
            continue;
        }
        if (done_) {
            break;
        }
        DriveUntil([this] { return Held() > 0; });
    }
    return copied;
}

void Exchange::Hop::ReadAll(std::string& out) {
    const curl_off_t length = ContentLength();
    if (length > 0) {
        ReserveBytes(out,
                     std::min<std::size_t>(static_cast<std::size_t>(length), kMaxReserveBytes));
    }
    out.append(held_, readFrom_);
    held_.clear();
    held_.shrink_to_fit();
    readFrom_ = 0;
    sink_ = &out;
    if (paused_) {
        paused_ = false;
        curl_easy_pause(easy_.get(), CURLPAUSE_CONT);
    }
    DriveUntil([] { return false; });
    sink_ = nullptr;
}

// ---- Exchange ---------------------------------------------------------------------------

Exchange::Exchange(RequestPlan plan) : plan_(std::move(plan)) {
    EnsureGlobalInit();
    multi_.reset(curl_multi_init());
}

Exchange::~Exchange() = default;

bool Exchange::AwaitResponse() {
    hop_.reset();
    if (!multi_ || !http::IsMethodToken(plan_.method)) {
        return false;
    }
    for (int redirects = 0;; ++redirects) {
        hop_.reset();  // an abandoned hop's connection is closed, not reused
        hop_ = std::make_unique<Hop>(multi_.get(), plan_);
        if (!hop_->Start() || !hop_->AwaitHeaders()) {
            hop_.reset();
            return false;
        }
        const int status = hop_->status_;
        if (!plan_.followRedirects || !IsFollowedRedirect(status)) {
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
    static const std::string kNone;
    return hop_ ? hop_->statusLine_ : kNone;
}

const std::vector<std::string>& Exchange::HeaderLines() const {
    static const std::vector<std::string> kNone;
    return hop_ ? hop_->headerLines_ : kNone;
}

curl_off_t Exchange::ContentLength() const {
    return hop_ ? hop_->ContentLength() : -1;
}

std::size_t Exchange::Read(char* out, std::size_t size) {
    return hop_ ? hop_->Read(out, size) : 0;
}

void Exchange::ReadAll(std::string& out) {
    if (hop_) {
        hop_->ReadAll(out);
    }
}

bool Exchange::Failed() const {
    return !hop_ || hop_->Failed();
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
