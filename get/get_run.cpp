#include "get/get_run.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <thread>

#include "gallery/gallery_files.h"
#include "gallery/gallery_load.h"
#include "gallery/gallery_page.h"
#include "get/defaults_file.h"
#include "get/failure_reason.h"
#include "get/get_options.h"
#include "get/image_writer.h"
#include "get/input_files.h"
#include "get/proxy_environment.h"
#include "get/report.h"
#include "platform/codepage.h"
#include "platform/file_read.h"
#include "platform/files.h"
#include "platform/http_transfer.h"
#include "platform/image/image_check.h"
#include "platform/save_folder.h"

namespace tavelloq::get {
namespace {

using tavelloq::Gallery;

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

// The pause before the k-th new attempt is RetryPause * 2^(k-1), at most
// MaxRetryPause; a site's own Retry-After is honoured up to MaxRetryAfter.
constexpr double RetryPause = 1;
constexpr double MaxRetryPause = 60;
constexpr int MaxRetryAfter = 300;

std::string WhyNotAnInput(const std::string& pageBase) {
    return "not a gallery code or a page address of " + pageBase + " (such as 3186 or " + pageBase +
           "/item/3186.html)";
}

// One run of the command: its options, its hosts and where it has got to.
class GetRun {
  public:
    GetRun(const GetOptions& options, SiteHosts hosts, GalleryRequestOptions requests,
           const GetConsole& console, Reporter& reporter)
        : options_(options),
          hosts_(std::move(hosts)),
          requests_(std::move(requests)),
          console_(console),
          reporter_(reporter),
          pace_(options.paceSeconds) {}

    // False when the run must end here (an interrupt, a folder not writable).
    bool RunGallery(const std::string& input);

    bool Interrupted() const { return console_.interrupted(); }
    bool WriteFailed() const { return writeFailed_; }
    const RunTotals& Totals() const { return totals_; }

  private:
    enum class RowEnd { Done, Interrupted, WriteFailed };

    std::optional<GalleryLoad> Load(const std::string& input);
    RowEnd Row(const GalleryInfo& info, const Gallery& gallery, int number, GalleryTotals* totals);
    // Waits until the site may be asked again; false when interrupted meanwhile.
    bool WaitForTurn();
    // The output folder and its site folder, made when the first gallery has loaded
    // (so that input that names no gallery leaves no trace).
    bool PrepareOutputFolder();
    // Reports the writes that have ended (with `wait`, all of them); false when
    // one could not be written.
    bool ReportWrites(const GalleryInfo& info, GalleryTotals* totals, bool wait);
    // After a failed attempt: the next one waits `pause`, or what the site asked.
    double PauseBeforeRetry(int attempt, std::optional<int> retryAfter);
    // With --limit-rate: the next request waits until `bytes`, which arrived
    // since `start`, have taken as long as the rate allows.
    void SpendRate(Clock::time_point start, std::size_t bytes);

    const GetOptions& options_;
    const SiteHosts hosts_;
    const GalleryRequestOptions requests_;
    const GetConsole& console_;
    Reporter& reporter_;
    const Seconds pace_;
    Clock::time_point nextRequest_ = Clock::now();
    RunTotals totals_;
    bool writeFailed_ = false;
    bool outputReady_ = false;
    std::unique_ptr<ImageWriter> writer_;
    std::map<std::string, Text> folderCodes_;  // the gallery folders of this run, by code
};

bool GetRun::ReportWrites(const GalleryInfo& info, GalleryTotals* totals, bool wait) {
    bool allWritten = true;
    for (ImageWriter::Written& written : writer_->Take(wait)) {
        if (!written.ok) {
            if (allWritten) {
                reporter_.Error("cannot write " + written.path +
                                ": check that the folder is writable and has room");
            }
            allWritten = false;
            totals->failed.push_back({written.number, "could not be written"});
            reporter_.Page(info, {.number = written.number,
                                  .outcome = PageOutcome::Failed,
                                  .reason = "could not be written",
                                  .attempts = written.attempts});
            continue;
        }
        ++totals->saved;
        totals->bytes += written.bytes;
        reporter_.Page(info, {.number = written.number,
                              .outcome = PageOutcome::Saved,
                              .file = std::move(written.path),
                              .bytes = written.bytes,
                              .attempts = written.attempts});
    }
    return allWritten;
}

bool GetRun::PrepareOutputFolder() {
    if (!platform::CreateFolder(options_.outputFolder)) {
        reporter_.Error("cannot create the output folder " + options_.outputFolder +
                        " (its parent folder must exist and be writable)");
        return false;
    }
    if (!platform::CreateFolder(SiteFolderIn(options_.outputFolder))) {
        reporter_.Error("cannot write into the output folder " + options_.outputFolder +
                        ": check its permissions or choose another with -o");
        return false;
    }
    outputReady_ = true;
    writer_ = std::make_unique<ImageWriter>();
    return true;
}

bool GetRun::WaitForTurn() {
    for (;;) {
        if (Interrupted()) {
            return false;
        }
        const auto now = Clock::now();
        if (now >= nextRequest_) {
            return true;
        }
        std::this_thread::sleep_for(
            std::min<Clock::duration>(nextRequest_ - now, std::chrono::milliseconds(50)));
    }
}

double GetRun::PauseBeforeRetry(int attempt, std::optional<int> retryAfter) {
    const double pause =
        retryAfter ? std::min(*retryAfter, MaxRetryAfter)
                   : std::min(RetryPause * static_cast<double>(1 << std::min(attempt - 1, 20)),
                              MaxRetryPause);
    nextRequest_ = std::max(
        nextRequest_, Clock::now() + std::chrono::duration_cast<Clock::duration>(Seconds(pause)));
    return pause;
}

void GetRun::SpendRate(Clock::time_point start, std::size_t bytes) {
    if (options_.limitRate == 0) {
        return;
    }
    const Seconds due(static_cast<double>(bytes) / static_cast<double>(options_.limitRate));
    nextRequest_ = std::max(nextRequest_, start + std::chrono::duration_cast<Clock::duration>(due));
}

std::optional<GalleryLoad> GetRun::Load(const std::string& input) {
    const Text code = GalleryCodeOfInput(hosts_.pageBase, platform::Utf8ToGbk(input));
    if (code.empty()) {
        reporter_.GalleryNotLoaded(input, WhyNotAnInput(platform::GbkToUtf8(hosts_.pageBase)));
        ++totals_.notLoaded;
        return std::nullopt;
    }
    GalleryLoad load;
    for (int attempt = 1;; ++attempt) {
        if (!WaitForTurn()) {
            return std::nullopt;
        }
        const auto start = Clock::now();
        load.answer =
            RequestGalleryPage(hosts_, hosts_.pageBase + "/item/" + code + ".html", requests_);
        const std::optional<Failure> failure = PageFailure(load.answer);
        if (!failure) {
            SpendRate(start, load.answer.page.size());
            break;
        }
        nextRequest_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(pace_);
        if (failure->interrupted || Interrupted()) {
            return std::nullopt;
        }
        if (!failure->retryable || attempt > options_.retries) {
            const bool missing = load.answer.status == 404 || load.answer.status == 410;
            reporter_.GalleryNotLoaded(
                input, missing ? "gallery " + platform::GbkToUtf8(code) + " not found (HTTP " +
                                     std::to_string(load.answer.status) + ")"
                               : "its first page failed: " + failure->reason);
            ++totals_.notLoaded;
            return std::nullopt;
        }
        const double pause = PauseBeforeRetry(attempt, load.answer.retryAfterSeconds);
        reporter_.Retrying({.input = input, .code = platform::GbkToUtf8(code)}, 1, failure->reason,
                           pause);
    }
    ReadGalleryPage(hosts_, code, &load);
    return load;
}

GetRun::RowEnd GetRun::Row(const GalleryInfo& info, const Gallery& gallery, int number,
                           GalleryTotals* totals) {
    PageReport report{.number = number};
    if (!options_.overwrite) {
        if (const auto existing = ExistingPageImage(info.folder, number)) {
            // The pages before it first, so that every report comes in page order.
            if (!ReportWrites(info, totals, true)) {
                return RowEnd::WriteFailed;
            }
            report.outcome = PageOutcome::Skipped;
            report.file = *existing;
            ++totals->skipped;
            reporter_.Page(info, report);
            return RowEnd::Done;
        }
    }
    const Text& address = gallery.pageAddresses[static_cast<std::size_t>(number - 1)];
    for (int attempt = 1;; ++attempt) {
        if (!WaitForTurn()) {
            return RowEnd::Interrupted;
        }
        report.attempts = attempt;
        // The first page came with the gallery: its first attempt asks for the image alone.
        PageAnswer page;
        std::optional<Failure> failure;
        const auto start = Clock::now();
        std::size_t bytes = 0;
        if (number == 1 && attempt == 1) {
            page.page = gallery.firstPage;
            page.status = 200;
        } else {
            page = RequestGalleryPage(hosts_, address, requests_);
            failure = PageFailure(page);
            bytes += page.page.size();
        }
        std::optional<int> retryAfter = page.retryAfterSeconds;
        if (!failure) {
            const Text imageUrl = ImageUrlOfPage(hosts_.imageBase, gallery.title, page.page);
            if (imageUrl == hosts_.imageBase + "/") {
                failure = Failure{"no image on the page", true};
            } else {
                ImageAnswer image = RequestGalleryImage(hosts_, imageUrl, requests_);
                bytes += image.body.size();
                failure = ImageFailure(image);
                retryAfter = image.retryAfterSeconds;
                if (!failure && !platform::image::LooksLikeImage(image.body)) {
                    // An error page, or text that begins like an image, never replaces a file.
                    failure = NotAnImage();
                }
                if (!failure) {
                    const std::string_view extension =
                        options_.jpgNames ? "jpg" : ImageFileExtension(image.body);
                    writer_->Write(number,
                                   platform::JoinPath(info.folder, PageFileName(number, extension)),
                                   std::move(image.body), attempt);
                }
            }
        }
        nextRequest_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(pace_);
        SpendRate(start, bytes);
        if (!failure) {
            return RowEnd::Done;  // reported once written
        }
        if (failure->interrupted || Interrupted()) {
            return RowEnd::Interrupted;
        }
        if (!failure->retryable || attempt > options_.retries) {
            if (!ReportWrites(info, totals, true)) {
                return RowEnd::WriteFailed;
            }
            report.outcome = PageOutcome::Failed;
            report.reason = failure->reason;
            totals->failed.push_back({number, failure->reason});
            reporter_.Page(info, report);
            return RowEnd::Done;
        }
        reporter_.Retrying(info, number, failure->reason, PauseBeforeRetry(attempt, retryAfter));
    }
}

bool GetRun::RunGallery(const std::string& input) {
    const std::optional<GalleryLoad> load = Load(input);
    if (!load) {
        return !Interrupted();
    }
    const Gallery& gallery = load->gallery;
    GalleryInfo info{
        .input = input,
        .code = platform::GbkToUtf8(gallery.code),
        .title = platform::GbkToUtf8(gallery.title),
        .imageCount = gallery.imageCount,
    };
    for (const Text& address : gallery.pageAddresses) {
        info.pageAddresses.push_back(platform::GbkToUtf8(address));
    }
    ++totals_.galleries;
    if (options_.list) {
        reporter_.GalleryListed(info);
        return true;
    }

    if (!outputReady_ && !PrepareOutputFolder()) {
        writeFailed_ = true;
        return false;
    }
    // A gallery without a title gets a folder named by its code, so that two
    // such galleries never share one (and take each other's files for their own).
    info.folder = GalleryFolderIn(options_.outputFolder,
                                  gallery.title.empty() ? gallery.code : gallery.title);
    // Two galleries of one run whose titles name the same folder would take each
    // other's files for their own: the later one gets its code after the title.
    const auto [user, isNew] = folderCodes_.emplace(info.folder, gallery.code);
    if (!isNew && user->second != gallery.code) {
        info.folder =
            GalleryFolderIn(options_.outputFolder, gallery.title + " (" + gallery.code + ")");
        folderCodes_.emplace(info.folder, gallery.code);
    }
    if (!platform::CreateFolder(info.folder)) {
        reporter_.Error("cannot create the folder " + info.folder +
                        ": check that the output folder is writable");
        writeFailed_ = true;
        return false;
    }
    reporter_.GalleryStarted(info);
    GalleryTotals totals;
    RowEnd end = RowEnd::Done;
    const int pageCount = static_cast<int>(gallery.pageAddresses.size());
    const int lastPage = std::min(options_.range.last.value_or(pageCount), pageCount);
    for (int number = options_.range.first; number <= lastPage; ++number) {
        if (Interrupted()) {
            end = RowEnd::Interrupted;
            break;
        }
        end = Row(info, gallery, number, &totals);
        if (end == RowEnd::Done && !ReportWrites(info, &totals, false)) {
            end = RowEnd::WriteFailed;
        }
        if (end != RowEnd::Done) {
            break;
        }
    }
    // Whatever ended the gallery, the images under way are written whole first.
    if (!ReportWrites(info, &totals, true)) {
        end = RowEnd::WriteFailed;
    }
    totals_.saved += totals.saved;
    totals_.skipped += totals.skipped;
    totals_.failed += static_cast<int>(totals.failed.size());
    writeFailed_ = end == RowEnd::WriteFailed;
    reporter_.GalleryEnded(info, totals, end == RowEnd::Interrupted);
    return end == RowEnd::Done;
}

// The galleries named by the arguments, a "-" replaced by the lines of standard
// input (blank lines and lines starting with "#" left out).
std::vector<std::string> ExpandGalleries(const std::vector<std::string>& arguments,
                                         const GetConsole& console) {
    std::vector<std::string> galleries;
    bool inputRead = false;
    for (const std::string& argument : arguments) {
        if (argument != "-") {
            galleries.push_back(argument);
            continue;
        }
        if (inputRead) {
            continue;
        }
        inputRead = true;
        std::string line;
        while (console.readInputLine(&line)) {
            const std::size_t first = line.find_first_not_of(" \t");
            if (first == std::string::npos || line[first] == '#') {
                continue;
            }
            const std::size_t last = line.find_last_not_of(" \t");
            galleries.push_back(line.substr(first, last - first + 1));
        }
    }
    return galleries;
}

ReportMode ModeOf(const GetOptions& options, const GetConsole& console) {
    if (options.json) {
        return ReportMode::Json;
    }
    if (options.quiet) {
        return ReportMode::Quiet;
    }
    return console.errorIsTerminal ? ReportMode::Terminal : ReportMode::Lines;
}

int UsageError(const GetConsole& console, const std::string& message, Language language) {
    console.writeError("tavelloq-get: " + message + "\n" + Say(language, Message::TryHelp) + "\n");
    return ExitNotLoaded;
}

}  // namespace

// The options of the defaults file and then of `arguments` onto them, or the
// fault in `*error`.
GetOptions ReadOptions(const std::vector<std::string>& arguments, const GetDefaults& defaults,
                       std::string* error) {
    const Language language = defaults.language;
    GetOptions options;
    *error = ReadArgumentsInto(arguments, &options, language);
    if (!error->empty() || options.noConfig || defaults.defaultsFile.empty() ||
        !platform::PathExists(defaults.defaultsFile)) {
        return options;
    }
    // A defaults file a person writes is small; the bound keeps a wrong path harmless.
    constexpr std::uint64_t MostDefaultsBytes = 1 << 20;
    Bytes text;
    if (!platform::ReadWholeFile(defaults.defaultsFile, MostDefaultsBytes, &text)) {
        *error = Say(language, Message::CannotReadDefaultsFile, {defaults.defaultsFile});
        return options;
    }
    options = {};
    *error = ReadDefaultsInto(text, defaults.defaultsFile, &options, language);
    if (error->empty()) {
        *error = ReadArgumentsInto(arguments, &options, language);
    }
    return options;
}

int RunGet(const std::vector<std::string>& arguments, const GetDefaults& defaults,
           const GetConsole& console) {
    const Language language = defaults.language;
    std::string error;
    GetOptions options = ReadOptions(arguments, defaults, &error);
    if (error.empty() && !options.help && !options.version && options.galleries.empty() &&
        options.inputFiles.empty()) {
        error = Say(language, Message::NoGalleryGiven);
    }
    if (!error.empty()) {
        return UsageError(console, error, language);
    }
    const std::string pageBase = options.pageBase.value_or(defaults.pageBase);
    const std::string imageBase = options.imageBase.value_or(defaults.imageBase);
    if (options.help) {
        console.writeOutput(UsageText(pageBase, imageBase, language));
        return ExitAllSaved;
    }
    if (options.version) {
        console.writeOutput("tavelloq-get " + defaults.version + "\n");
        return ExitAllSaved;
    }
    if (std::string fault = AddGalleriesOfFiles(options.inputFiles, &options.galleries, language);
        !fault.empty()) {
        return UsageError(console, fault, language);
    }
    std::string proxyFault;
    const std::optional<ProxyRules> proxies =
        ProxyRulesOf(options.proxy, console.environment, &proxyFault, language);
    if (!proxies) {
        return UsageError(console, proxyFault, language);
    }
    GalleryRequestOptions requests{.proxies = *proxies};
    if (options.timeoutSeconds) {
        requests.deadline =
            std::chrono::duration_cast<std::chrono::milliseconds>(Seconds(*options.timeoutSeconds));
    }
    if (options.userAgent) {
        requests.userAgent = platform::Utf8ToGbk(*options.userAgent);
    }
    options.galleries = ExpandGalleries(options.galleries, console);
    if (options.galleries.empty()) {
        return UsageError(console, Say(language, Message::NoGalleryInInput), language);
    }

    Reporter reporter(ModeOf(options, console), console);
    GetRun run(
        options,
        {.pageBase = platform::Utf8ToGbk(pageBase), .imageBase = platform::Utf8ToGbk(imageBase)},
        std::move(requests), console, reporter);
    // An interrupt ends a request under way within a moment, not when it is done.
    const platform::ScopedRequestWaitHook stopOnInterrupt(
        [&console] { return !console.interrupted(); });
    for (const std::string& input : options.galleries) {
        if (run.Interrupted() || !run.RunGallery(input)) {
            break;
        }
    }
    const RunTotals& totals = run.Totals();
    int exitCode = ExitAllSaved;
    if (run.Interrupted()) {
        exitCode = ExitInterrupted;
    } else if (run.WriteFailed() || totals.notLoaded > 0) {
        exitCode = ExitNotLoaded;
    } else if (totals.failed > 0) {
        exitCode = ExitSomeFailed;
    }
    reporter.RunEnded(totals, run.Interrupted(), exitCode, options.list);
    return exitCode;
}

}  // namespace tavelloq::get
