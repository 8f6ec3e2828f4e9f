#pragma once
// A gallery site for the tests: a page host and an image host on loopback, each
// a recording server, with galleries in the site's page format (written by the
// demo site's GalleryPageHtml). Every request's arrival time is kept so that
// tests can check how requests were spaced.

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/loopback_server.h"

namespace tavelloq::test {

struct TimedRequest {
    std::string path;
    std::chrono::steady_clock::time_point arrival;
};

// A small real JPEG, different for every (seed).
std::string JpegImage(int seed);

class GallerySite {
  public:
    GallerySite();

    std::string PageBase() const { return pages.Origin(); }
    std::string ImageBase() const { return images.Origin(); }

    std::string PagePath(const std::string& code, int page) const;
    std::string ImagePath(const std::string& code, int page) const;

    // A gallery of `pageCount` pages: the first page states `title` (UTF-8) and
    // `countText` as its image count (the decimal page count when empty). Each
    // page's image is JpegImage of its own seed, returned by ImageOf.
    void AddGallery(const std::string& code, const std::string& title, int pageCount,
                    const std::string& countText = "");
    std::string ImageOf(const std::string& code, int page) const;

    // Replaces what a path of either host answers.
    void SetPage(const std::string& path, test_support::Response response);
    void SetImage(const std::string& path, test_support::Response response);

    // Requests of either host, in order of arrival.
    std::vector<TimedRequest> PageRequests() const;
    std::vector<TimedRequest> ImageRequests() const;

    test_support::LoopbackServer pages;
    test_support::LoopbackServer images;

  private:
    test_support::Handler Timed(test_support::Handler handler, std::vector<TimedRequest>* log);

    mutable std::mutex mutex_;
    std::vector<TimedRequest> pageLog_;
    std::vector<TimedRequest> imageLog_;
    std::map<std::string, std::string> images_;  // "code/page" -> bytes
    int nextSeed_ = 1;
};

}  // namespace tavelloq::test
