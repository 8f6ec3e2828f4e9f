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
    int firstPage = 1;  // the pages this run saves (--range); lastPage 0: to the last
    int lastPage = 0;
};

enum class PageOutcome { Saved, Skipped, Failed };

struct PageReport {
    int number = 0;
    PageOutcome outcome = PageOutcome::Saved;
    std::string file = {};    // saved or found (empty for a failed page)
    std::uint64_t bytes = 0;  // saved
    std::string reason = {};  // failed
    int attempts = 0;         // requests of the page, or of its image when more (0: skipped)
    std::string image = {};   // the image's address, once its page has come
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
    int galleries = 0;  // begun (or listed)
    int notLoaded = 0;
    int saved = 0;
    int skipped = 0;
    int failed = 0;
    int skippedGalleries = 0;                // in the archive
    std::vector<std::string> notTried = {};  // the inputs a stopped run never began
};

// Why a run ended before its work was done.
enum class RunStop {
    None,
    Interrupted,
    OutputFolder,  // the output folder cannot be made or written
    CannotWrite,   // a gallery's folder or file cannot be written
};

class Reporter {
  public:
    Reporter(ReportMode mode, const GetConsole& console, Language language = Language::English);
    // The text of `message` in the run's language.
    std::string Wording(Message message,
                        std::initializer_list<std::string_view> values = {}) const {
        return Say(language_, message, values);
    }

    // An error of the run or of one gallery: always on standard error ("tavelloq-get: ...").
    void Error(const std::string& message);

    void GalleryListed(const GalleryInfo& gallery);
    void GalleryStarted(const GalleryInfo& gallery);
    void GalleryNotLoaded(const std::string& input, const std::string& reason);
    // A gallery left out without a request.
    void GallerySkipped(const std::string& input, const std::string& code,
                        const std::string& reason);
    // Another run holds the gallery's folder; this one waits for it.
    void WaitingForFolder(const GalleryInfo& gallery, const std::string& folder);
    void Page(const GalleryInfo& gallery, const PageReport& page);
    void Retrying(const GalleryInfo& gallery, int number, const std::string& reason,
                  double pauseSeconds);
    void GalleryEnded(const GalleryInfo& gallery, const GalleryTotals& totals, RunStop stop);
    // `listed`: a --list run, whose listing is its whole report.
    void RunEnded(const RunTotals& totals, RunStop stop, int exitCode, bool listed);

  private:
    void DrawProgress(const GalleryInfo& gallery);
    void EndProgressLine();
    // Writes the JSON `object` as one line, with the time of the event added.
    void Json(std::string object);
    void Line(const std::string& text);

    ReportMode mode_;
    const GetConsole& console_;
    const Language language_;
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
