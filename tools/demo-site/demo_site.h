#pragma once
// The bundled demo gallery site: a page host and an image host on loopback that
// serve galleries in the site's format, for trying the program and for tests.
//
// Pages (UTF-8, written by GalleryPageHtml, gallery_page.h): /item/CODE.html is
// page 1 of gallery CODE, /item/CODE_N.html page N (2 <= N <= pages). Each has
// <title>TITLE 第N页</title>, the site's logo, <h1>TITLE</h1>,
// "<p>图片数量： COUNT张</p>" and <img src="IMAGEBASE/images/CODE/N.jpg"
// alt="TITLE 第N张">. Images: /images/CODE/N.jpg, a small JPEG of its own for
// every page, made when the gallery is added. "/" lists the galleries, LogoPath
// is the logo; anything else answers 404.
//
// Usage in a test:
//   tavelloq::demo::DemoSite site;                 // the standard galleries
//   site.AddGallery({.code = "9", .title = "../../x", .pages = 2, .countText = "99999999999"});
//   site.SetPageRoute("/item/404.html", {.status = 404, .body = "gone"});
//   site.SetImageRoute(tavelloq::demo::DemoSite::ImagePath("9", 1), {.contentType = "image/jpeg"});
//   ASSERT_TRUE(site.Start());                     // ephemeral ports
//   ... site.PageBase(), site.ImageBase(), site.Requests() ...
// Galleries and routes may be changed while the site runs; all members are safe
// to call from any thread.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavelloq::demo {

// Every answer of the demo site carries this header, "pages" from the page host
// and "images" from the image host, so that a client can tell the demo site from
// another server on its ports.
inline constexpr char MarkerHeader[] = "X-Tavelloq-Demo-Site";

struct DemoGallery {
    std::string code = {};                      // "3186"
    std::string title = {};                     // UTF-8, HTML-escaped in the pages
    int pages = 1;                              // pages (and images) served
    std::optional<std::string> countText = {};  // the image count the pages state; default: pages
};

struct DemoResponse {
    int status = 200;
    std::string contentType = "text/html; charset=utf-8";
    std::string body = {};
};

struct DemoRequest {
    enum class Host { Page, Image } host = Host::Page;
    std::string method = {};
    std::string path = {};                                          // with the query, if any
    std::vector<std::pair<std::string, std::string>> headers = {};  // as parsed, sorted by name
};

class DemoSite {
  public:
    // The standard galleries: 3186 (Chinese title, 12 pages), 7284 (36 pages) and
    // 42 (3 pages).
    DemoSite();
    ~DemoSite();  // stops
    DemoSite(const DemoSite&) = delete;
    DemoSite& operator=(const DemoSite&) = delete;

    static std::vector<DemoGallery> StandardGalleries();

    // Listens on `host` (a loopback address) with the given ports; 0 picks a free
    // one. False when a port cannot be had (nothing is left running then): when
    // another server listens on it; a port that a stopped server used just before
    // can be had at once.
    bool Start(int pagePort = 0, int imagePort = 0, const std::string& host = "127.0.0.1");
    // Stops both hosts and waits for their threads; also fine when not running.
    void Stop();

    int PagePort() const;  // 0 when not running
    int ImagePort() const;
    std::string PageBase() const;   // "http://127.0.0.1:PORT", no trailing slash
    std::string ImageBase() const;  // the image base the pages point at

    // Adds a gallery or replaces the one with the same code (its images are made now).
    void AddGallery(DemoGallery gallery);
    void RemoveGallery(const std::string& code);
    // What the page host or the image host answers for exactly `path`, before
    // anything else (for a 404 page, an empty image, an HTML error instead of a JPEG...).
    void SetPageRoute(const std::string& path, DemoResponse response);
    void SetImageRoute(const std::string& path, DemoResponse response);
    void ClearRoutes();

    // The requests received so far, in order of arrival.
    std::vector<DemoRequest> Requests() const;
    void ClearRequests();

    // Paths and content of the site, for comparing with what a client got.
    static std::string PagePath(const std::string& code, int page);   // "/item/3186_2.html"
    static std::string ImagePath(const std::string& code, int page);  // "/images/3186/2.jpg"
    std::string PageHtml(const std::string& code, int page) const;    // empty when not served
    std::string ImageBytes(const std::string& code, int page) const;  // empty when not served

  private:
    struct State;
    std::shared_ptr<State> state_;
};

// A small JPEG of `width` x `height`, its colours and shapes chosen by `seed`.
std::string MakeDemoJpeg(int seed, int width = 240, int height = 360);

}  // namespace tavelloq::demo
