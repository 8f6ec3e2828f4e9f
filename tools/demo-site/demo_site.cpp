/*
 * Serves made-up picture galleries over HTTP from two servers, one for the pages and one for the
 * pictures, each running on its own thread. Pictures are drawn when a gallery is added and kept in
 * memory. A request is first recorded, then answered from a fixed route if one is set for its
 * path, then from the galleries, and otherwise with 404. The threads and the callers of DemoSite
 * share one State, whose mutex guards the galleries, routes and recorded requests; functions with
 * Locked in their name expect it to be held.
 */
#include "tools/demo-site/demo_site.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

#include "tools/demo-site/gallery_page.h"
#include "tools/demo-site/site_server.h"

namespace tavelloq::demo {
namespace {

struct ServedGallery {
    DemoGallery gallery;
    std::vector<std::string> images;  // [0] is page 1
};

// Splits "/item/STEM.html" into a gallery code and a page number; the stem is a
// code (page 1) or a code, "_" and a page number of 2 or more.
bool ParsePagePath(const std::string& path, const std::map<std::string, ServedGallery>& galleries,
                   std::string* code, int* page) {
    const std::string prefix = "/item/";
    const std::string suffix = ".html";
    if (path.size() <= prefix.size() + suffix.size() ||
        path.compare(0, prefix.size(), prefix) != 0 ||
        path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return false;
    }
    const std::string stem =
        path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
    // A whole code goes first, so one that contains an underscore itself is still found. The
    // caller must hold the mutex, as this reads the galleries.
    if (galleries.count(stem) != 0) {
        *code = stem;
        *page = 1;
        return true;
    }
    const size_t underscore = stem.rfind('_');
    if (underscore == std::string::npos) {
        return false;
    }
    const std::string number = stem.substr(underscore + 1);
    // Six digits at most keep stoi within an int. "/item/3186_2.html" gives 3186 and 2; "3186_02"
    // is refused.
    if (number.empty() || number.size() > 6 ||
        number.find_first_not_of("0123456789") != std::string::npos || number[0] == '0') {
        return false;
    }
    *code = stem.substr(0, underscore);
    *page = std::stoi(number);
    // Page 1 has just the address without a number, so "_1" is refused. The outputs are set even
    // then; whether the code exists is left to PageHtmlLocked.
    return *page >= 2;
}

// Reads the form that ImagePath writes, such as "/images/3186/1.jpg". Leading zeros are let
// through, unlike in page paths: "01" is page 1, and page 0 is turned away later by ImageLocked.
bool ParseImagePath(const std::string& path, std::string* code, int* page) {
    const std::string prefix = "/images/";
    const std::string suffix = ".jpg";
    if (path.size() <= prefix.size() + suffix.size() ||
        path.compare(0, prefix.size(), prefix) != 0 ||
        path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return false;
    }
    const std::string rest =
        path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
    const size_t slash = rest.rfind('/');
    if (slash == std::string::npos || slash == 0) {
        return false;
    }
    const std::string number = rest.substr(slash + 1);
    if (number.empty() || number.size() > 6 ||
        number.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    *code = rest.substr(0, slash);
    *page = std::stoi(number);
    return true;
}

// The same code and page give the same seed in every run. The unsigned arithmetic may wrap, and
// the mask clears the top bit so that the int is never negative.
int SeedOf(const std::string& code, int page) {
    std::uint32_t seed = 2166136261u;
    for (const char c : code) {
        seed = (seed ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return static_cast<int>((seed ^ static_cast<std::uint32_t>(page) * 2654435761u) & 0x7fffffff);
}

}  // namespace

// The mutex does not cover the servers and threads: Start and Stop alone touch them and must not
// run at the same time. The logo needs no lock because it never changes.
struct DemoSite::State {
    mutable std::mutex mutex;
    std::map<std::string, ServedGallery> galleries;
    std::map<std::string, DemoResponse> pageRoutes;
    std::map<std::string, DemoResponse> imageRoutes;
    std::vector<DemoRequest> requests;
    std::string imageBase;
    const std::string logo = MakeDemoJpeg(0, 32, 32);  // the pages' top bar shows it
    int pagePort = 0;
    int imagePort = 0;

    std::unique_ptr<SiteServer> pageServer;
    std::unique_ptr<SiteServer> imageServer;
    std::thread pageThread;
    std::thread imageThread;

    // The page HTML, as the site writes it; `mutex` held.
    std::string PageHtmlLocked(const std::string& code, int page) const {
        const auto found = galleries.find(code);
        if (found == galleries.end() || page < 1 || page > found->second.gallery.pages) {
            return {};
        }
        const DemoGallery& gallery = found->second.gallery;
        return GalleryPageHtml({
            .title = gallery.title,
            .countText = gallery.countText.value_or(std::to_string(gallery.pages)),
            .imageUrl = imageBase + ImagePath(code, page),
            .page = page,
            .previousPath = page > 1 ? PagePath(code, page - 1) : std::string(),
            .nextPath = page < gallery.pages ? PagePath(code, page + 1) : std::string(),
        });
    }

    // The start page: a link to every gallery.
    std::string IndexHtmlLocked() const {
        std::string html =
            "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<title>演示图库</title>\n</head>\n<body>\n<h1>演示图库</h1>\n<ul>\n";
        for (const auto& [code, served] : galleries) {
            html += "<li><a href=\"" + PagePath(code, 1) + "\">" +
                    HtmlEscaped(served.gallery.title) + "</a> (" + code + ", " +
                    std::to_string(served.gallery.pages) + "张)</li>\n";
        }
        html += "</ul>\n</body>\n</html>\n";
        return html;
    }

    std::string ImageLocked(const std::string& code, int page) const {
        const auto found = galleries.find(code);
        if (found == galleries.end() || page < 1 ||
            page > static_cast<int>(found->second.images.size())) {
            return {};
        }
        return found->second.images[static_cast<size_t>(page - 1)];
    }

    // Takes the mutex itself, so the callers run it before their own lock: the mutex is not
    // recursive. The entry keeps request.target, while routes are looked up by request.path.
    void Record(DemoRequest::Host host, const SiteRequest& request) {
        DemoRequest entry{.host = host, .method = request.method, .path = request.target};
        for (const auto& [name, value] : request.headers) {
            entry.headers.emplace_back(name, value);
        }
        std::lock_guard lock(mutex);
        requests.push_back(std::move(entry));
    }

    DemoResponse ServePage(const SiteRequest& request) {
        Record(DemoRequest::Host::Page, request);
        std::lock_guard lock(mutex);
        // A set route wins over everything built in, even the start page. The copy is made under
        // the lock, so the route can be replaced meanwhile.
        if (const auto route = pageRoutes.find(request.path); route != pageRoutes.end()) {
            return route->second;
        }
        std::string code;
        int page = 0;
        std::string html;
        if (request.path == "/") {
            html = IndexHtmlLocked();
        } else if (request.path == LogoPath) {
            return {.contentType = "image/jpeg", .body = logo};
        } else if (ParsePagePath(request.path, galleries, &code, &page)) {
            html = PageHtmlLocked(code, page);
        }
        if (html.empty()) {
            return {.status = 404, .body = "<html><body><h1>404 Not Found</h1></body></html>"};
        }
        return {.body = std::move(html)};
    }

    DemoResponse ServeImage(const SiteRequest& request) {
        Record(DemoRequest::Host::Image, request);
        std::lock_guard lock(mutex);
        if (const auto route = imageRoutes.find(request.path); route != imageRoutes.end()) {
            return route->second;
        }
        std::string code;
        int page = 0;
        std::string image;
        if (ParseImagePath(request.path, &code, &page)) {
            image = ImageLocked(code, page);
        }
        // Also the answer for a page whose picture could not be encoded, since that leaves an
        // empty string.
        if (image.empty()) {
            return {.status = 404, .body = "not found"};
        }
        return {.contentType = "image/jpeg", .body = std::move(image)};
    }
};

// Draws 51 pictures (12 + 36 + 3) before it returns, so the site has content before Start.
DemoSite::DemoSite() : state_(std::make_shared<State>()) {
    for (DemoGallery& gallery : StandardGalleries()) {
        AddGallery(std::move(gallery));
    }
}

// The server handlers use State through a plain pointer, so their threads must have ended before
// it goes.
DemoSite::~DemoSite() {
    Stop();
}

std::vector<DemoGallery> DemoSite::StandardGalleries() {
    return {
        {.code = "3186", .title = "海边的夏日时光", .pages = 12},
        {.code = "7284", .title = "城市夜景摄影集 Night City", .pages = 36},
        {.code = "42", .title = "山间小径", .pages = 3},
    };
}

bool DemoSite::Start(int pagePort, int imagePort, const std::string& host) {
    // Makes a second Start a restart; a Start that fails therefore leaves the site stopped.
    Stop();
    State* state = state_.get();
    // The marker header tells a client (scripts/run.sh) that the demo site answers on a
    // port, and which host.
    auto pageServer = std::make_unique<SiteServer>(
        [state](const SiteRequest& request) { return state->ServePage(request); }, "pages");
    auto imageServer = std::make_unique<SiteServer>(
        [state](const SiteRequest& request) { return state->ServeImage(request); }, "images");
    // The servers stay in local variables until both are bound, so one failure drops both before a
    // thread has begun.
    const int boundPage = pageServer->Bind(host, pagePort);
    const int boundImage = imageServer->Bind(host, imagePort);
    if (boundPage <= 0 || boundImage <= 0) {
        return false;  // the servers close their sockets when they go
    }
    {
        // Set before the threads start, so that the first page served already has the right
        // picture addresses.
        std::lock_guard lock(state_->mutex);
        state_->pagePort = boundPage;
        state_->imagePort = boundImage;
        state_->imageBase = "http://" + host + ":" + std::to_string(boundImage);
    }
    // The plain pointer stays good when the unique_ptr is moved into State below, because the
    // server object itself does not move.
    state_->pageThread = std::thread([server = pageServer.get()] { server->Run(); });
    state_->imageThread = std::thread([server = imageServer.get()] { server->Run(); });
    // A stop before a server's loop has begun would go unnoticed and leave the loop
    // (and Stop, which waits for it) running for ever: return once both are running.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (SiteServer* server : {pageServer.get(), imageServer.get()}) {
        while (!server->IsRunning() && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    state_->pageServer = std::move(pageServer);
    state_->imageServer = std::move(imageServer);
    return true;
}

void DemoSite::Stop() {
    // The order matters: tell the servers to stop, wait for the threads, then destroy the servers
    // they run in. Null servers and threads never started are skipped, so Stop may be called twice
    // or before Start.
    for (auto* server : {state_->pageServer.get(), state_->imageServer.get()}) {
        if (server != nullptr) {
            server->Stop();
        }
    }
    // The mutex must not be held here: a handler still at work may need it to finish.
    for (std::thread* thread : {&state_->pageThread, &state_->imageThread}) {
        if (thread->joinable()) {
            thread->join();
        }
    }
    state_->pageServer.reset();
    state_->imageServer.reset();
    // Galleries, routes, recorded requests and imageBase outlive a stop.
    std::lock_guard lock(state_->mutex);
    state_->pagePort = 0;
    state_->imagePort = 0;
}

int DemoSite::PagePort() const {
    std::lock_guard lock(state_->mutex);
    return state_->pagePort;
}

int DemoSite::ImagePort() const {
    std::lock_guard lock(state_->mutex);
    return state_->imagePort;
}

std::string DemoSite::PageBase() const {
    // PagePort locks and unlocks by itself; 0 means stopped and gives an empty text. The address
    // is the loopback one, whatever host Start was given.
    const int port = PagePort();
    return port == 0 ? std::string() : "http://127.0.0.1:" + std::to_string(port);
}

std::string DemoSite::ImageBase() const {
    std::lock_guard lock(state_->mutex);
    return state_->imageBase;
}

void DemoSite::AddGallery(DemoGallery gallery) {
    ServedGallery served{.gallery = std::move(gallery), .images = {}};
    // Drawing runs before the lock is taken, so requests are not held up by it.
    for (int page = 1; page <= served.gallery.pages; ++page) {
        served.images.push_back(MakeDemoJpeg(SeedOf(served.gallery.code, page)));
    }
    std::lock_guard lock(state_->mutex);
    const std::string code = served.gallery.code;
    state_->galleries[code] = std::move(served);
}

void DemoSite::RemoveGallery(const std::string& code) {
    std::lock_guard lock(state_->mutex);
    state_->galleries.erase(code);
}

// Compared with the whole request path, not as a prefix; a second call for the same path replaces
// the first.
void DemoSite::SetPageRoute(const std::string& path, DemoResponse response) {
    std::lock_guard lock(state_->mutex);
    state_->pageRoutes[path] = std::move(response);
}

void DemoSite::SetImageRoute(const std::string& path, DemoResponse response) {
    std::lock_guard lock(state_->mutex);
    state_->imageRoutes[path] = std::move(response);
}

void DemoSite::ClearRoutes() {
    std::lock_guard lock(state_->mutex);
    state_->pageRoutes.clear();
    state_->imageRoutes.clear();
}

std::vector<DemoRequest> DemoSite::Requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests;
}

void DemoSite::ClearRequests() {
    std::lock_guard lock(state_->mutex);
    state_->requests.clear();
}

// ParsePagePath has to understand what this returns, or the links between pages end in 404.
std::string DemoSite::PagePath(const std::string& code, int page) {
    return GalleryPagePath(code, page);
}

std::string DemoSite::ImagePath(const std::string& code, int page) {
    return "/images/" + code + "/" + std::to_string(page) + ".jpg";
}

// Built from the gallery alone: a route set for the same path does not show here.
std::string DemoSite::PageHtml(const std::string& code, int page) const {
    std::lock_guard lock(state_->mutex);
    return state_->PageHtmlLocked(code, page);
}

std::string DemoSite::ImageBytes(const std::string& code, int page) const {
    std::lock_guard lock(state_->mutex);
    return state_->ImageLocked(code, page);
}

}  // namespace tavelloq::demo
