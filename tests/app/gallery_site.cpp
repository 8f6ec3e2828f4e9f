#include "tests/app/gallery_site.h"

#include <utility>

#include "tests/support/form_driver.h"
#include "tools/demo-site/gallery_page.h"

namespace tavelloq::test {

using test_support::Exchange;
using test_support::Handler;
using test_support::Reply;
using test_support::Response;

std::string JpegImage(int seed) {
    // A colour of its own for each seed.
    return platform::gui::test::MakeJpeg(
        24, 16,
        {.red = (seed * 47) % 256, .green = 80 + (seed * 13) % 170, .blue = (seed * 101) % 256});
}

GallerySite::GallerySite() {
    // Whatever no route takes is a missing page.
    pages.Fallback(Timed(Reply(404, "<html>not found</html>"), &pageLog_));
    images.Fallback(Timed(Reply(404, "<html>not found</html>"), &imageLog_));
}

std::string GallerySite::PagePath(const std::string& code, int page) const {
    return demo::GalleryPagePath(code, page);
}

std::string GallerySite::ImagePath(const std::string& code, int page) const {
    return "/img/" + code + "/" + std::to_string(page) + ".jpg";
}

void GallerySite::AddGallery(const std::string& code, const std::string& title, int pageCount,
                             const std::string& countText) {
    const std::string count = countText.empty() ? std::to_string(pageCount) : countText;
    for (int page = 1; page <= pageCount; ++page) {
        std::string image;
        {
            std::lock_guard lock(mutex_);
            image = JpegImage(nextSeed_++);
            images_[code + "/" + std::to_string(page)] = image;
        }
        const demo::GalleryPage html{
            .title = title,
            .countText = count,
            .imageUrl = ImageBase() + ImagePath(code, page),
            .page = page,
            .previousPath = page > 1 ? PagePath(code, page - 1) : std::string(),
            .nextPath = page < pageCount ? PagePath(code, page + 1) : std::string(),
        };
        SetPage(PagePath(code, page),
                test_support::Response(200, demo::GalleryPageHtml(html),
                                       {"Content-Type: text/html; charset=utf-8"}));
        SetImage(ImagePath(code, page),
                 test_support::Response(200, image, {"Content-Type: image/jpeg"}));
    }
}

std::string GallerySite::ImageOf(const std::string& code, int page) const {
    std::lock_guard lock(mutex_);
    const auto image = images_.find(code + "/" + std::to_string(page));
    return image == images_.end() ? std::string() : image->second;
}

void GallerySite::SetPage(const std::string& path, Response response) {
    pages.Route(path, Timed(Reply(std::move(response)), &pageLog_));
}

void GallerySite::SetImage(const std::string& path, Response response) {
    images.Route(path, Timed(Reply(std::move(response)), &imageLog_));
}

std::vector<TimedRequest> GallerySite::PageRequests() const {
    std::lock_guard lock(mutex_);
    return pageLog_;
}

std::vector<TimedRequest> GallerySite::ImageRequests() const {
    std::lock_guard lock(mutex_);
    return imageLog_;
}

Handler GallerySite::Timed(Handler handler, std::vector<TimedRequest>* log) {
    return [this, handler = std::move(handler), log](Exchange& exchange) {
        {
            std::lock_guard lock(mutex_);
            log->push_back({exchange.request.Path(), std::chrono::steady_clock::now()});
        }
        handler(exchange);
    };
}

}  // namespace tavelloq::test
