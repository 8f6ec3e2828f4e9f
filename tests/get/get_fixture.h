#pragma once
// tavelloq-get's run in this process against a loopback gallery site, with its
// console captured and its output folder in a temporary folder of its own.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "get/get_run.h"
#include "tests/app/gallery_site.h"
#include "tests/support/temporary_folder.h"

namespace tavelloq::test {

namespace fs = std::filesystem;

// A UTF-8 path as the file system takes it, on every system.
inline fs::path Utf8Path(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8Of(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A 2x2 PNG and a 1x1 GIF: images of other types than JPEG.
inline const std::string SmallPng(
    "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00"
    "\x02\x08\x02\x00\x00\x00\xFD\xD4\x9A\x73\x00\x00\x00\x11\x49\x44\x41\x54\x78\x9C\x63\xF8\xCF"
    "\x00\x04\x20\xE2\x3F\x10\x00\x00\x1E\xEF\x05\xFB\x48\x6E\x3F\xDE\x00\x00\x00\x00\x49\x45\x4E"
    "\x44\xAE\x42\x60\x82",
    74);
inline const std::string SmallGif(
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF\x21\xF9\x04\x01\x00\x00\x00\x00"
    "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B",
    43);

struct GetResult {
    int exitCode = -1;
    std::string output;  // standard output
    std::string error;   // standard error
};

class GetTest : public ::testing::Test {
  protected:
    // Runs tavelloq-get with `arguments` after the site's hosts, the output
    // folder (-o) and a pace of none unless `arguments` give one; `input` is
    // its standard input.
    GetResult Run(std::vector<std::string> arguments, const std::string& input = "");
    // The same without any argument added.
    GetResult RunExactly(const std::vector<std::string>& arguments, const std::string& input = "");

    fs::path Output() const { return root_ / "out"; }
    // The defaults file the runs read (none there unless a test writes it).
    fs::path DefaultsFile() const { return root_ / "get.conf"; }
    fs::path GalleryFolder(const std::string& title) const {
        return Output() / "Murevo" / Utf8Path(title);
    }
    // Every file below the test's root folder, relative to it (generic, UTF-8),
    // but the record and the lock of each gallery folder.
    std::set<std::string> AllFiles() const;
    // How often each image path was requested.
    std::map<std::string, int> ImageRequestCounts() const;

    GallerySite site_;
    test_support::TemporaryFolder temporary_{"tavelloq-get-test-"};
    fs::path root_ = temporary_.path();
    std::atomic<bool> interrupted_{false};
    bool terminal_ = false;
    int columns_ = 0;
    std::map<std::string, std::string> environment_;  // the runs' environment variables
    get::Language language_ = get::Language::English;
};

}  // namespace tavelloq::test
