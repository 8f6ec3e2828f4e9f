#pragma once
// What tavelloq-get tells the user while it works: a progress line per gallery
// redrawn in place on a terminal, one line per page otherwise, nothing but
// errors when quiet, or one JSON object per event on standard output; and the
// summaries at the end. Every text here is UTF-8.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "get/get_run.h"

namespace tavelloq::get {

enum class ReportMode { Terminal, Lines, Quiet, Json };

struct GalleryInfo {
    std::string input = {};  // as the user gave it
    std::string code = {};
    std::string title = {};
    int imageCount = 0;  // as the first page states it
    std::vector<std::string> pageAddresses = {};
    std::string folder = {};
};

enum class PageOutcome { Saved, Skipped, Failed };

struct PageReport {
    int number = 0;
    PageOutcome outcome = PageOutcome::Saved;
    std::string file = {};    // saved or found (empty for a failed page)
    std::uint64_t bytes = 0;  // saved
    std::string reason = {};  // failed
    int attempts = 0;         // requests of the page made (0 for a skipped one)
};

struct FailedPage {
    int number = 0;
    std::string reason = {};
};

struct GalleryTotals {
    int saved = 0;
    int skipped = 0;
    std::vector<FailedPage> failed = {};
    std::uint64_t bytes = 0;
};

struct RunTotals {
    int galleries = 0;  // loaded
    int notLoaded = 0;
    int saved = 0;
    int skipped = 0;
    int failed = 0;
};

class Reporter {
  public:
    Reporter(ReportMode mode, const GetConsole& console);

    // An error of the run or of one gallery: always on standard error ("tavelloq-get: ...").
    void Error(const std::string& message);

    void GalleryListed(const GalleryInfo& gallery);
    void GalleryStarted(const GalleryInfo& gallery);
    void GalleryNotLoaded(const std::string& input, const std::string& reason);
    void Page(const GalleryInfo& gallery, const PageReport& page);
    void Retrying(const GalleryInfo& gallery, int number, const std::string& reason,
                  double pauseSeconds);
    void GalleryEnded(const GalleryInfo& gallery, const GalleryTotals& totals, bool interrupted);
    // `listed`: a --list run, whose listing is its whole report.
    void RunEnded(const RunTotals& totals, bool interrupted, int exitCode, bool listed);

  private:
    void DrawProgress(const GalleryInfo& gallery);
    void EndProgressLine();
    void Json(const std::string& object);
    void Line(const std::string& text);

    ReportMode mode_;
    const GetConsole& console_;
    // The gallery under way, for the progress line.
    GalleryTotals current_;
    int pagesDone_ = 0;
    int pagesFetched_ = 0;  // pages that took requests (saved or failed)
    std::chrono::steady_clock::time_point started_;
    std::size_t progressWidth_ = 0;  // characters of the line on screen; 0: none
    std::string retryNote_;          // why the line waits, until the page is done
};

// "1.5 MB", "320 KB", "12 B".
std::string ByteSize(std::uint64_t bytes);

}  // namespace tavelloq::get
