#include "get/get_run.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include "gallery/gallery_files.h"
#include "gallery/gallery_load.h"
#include "gallery/gallery_page.h"
#include "get/archive.h"
#include "get/defaults_file.h"
#include "get/failure_reason.h"
#include "get/gallery_folder.h"
#include "get/gallery_info.h"
#include "get/get_options.h"
#include "get/image_writer.h"
#include "get/input_files.h"
#include "get/proxy_environment.h"
#include "get/report.h"
#include "platform/codepage.h"
#include "platform/file_lock.h"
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

// How often a run that waits for another run's gallery folder looks again.
constexpr auto LockPoll = std::chrono::milliseconds(100);

std::string WhyNotAnInput(const std::string& pageBase) {
    return "not a gallery code or a page address of " + pageBase + " (such as 3186 or " + pageBase +
           "/item/3186.html)";
}

// One run of the command: its options, its hosts and where it has got to.
class GetRun {
  public:
    GetRun(const GetOptions& options, SiteHosts hosts, GalleryRequestOptions requests,
           const GetConsole& console, Reporter& reporter, std::string program)
        : options_(options),
          hosts_(std::move(hosts)),
          requests_(std::move(requests)),
          console_(console),
          reporter_(reporter),
          pace_(options.paceSeconds),
          program_(std::move(program)) {}

    // Reads the archive of --archive, if any; false (and the reason in `*error`)
    // when it cannot be read.
    bool ReadArchiveFile(std::string* error);

    // False when the run must end here (an interrupt, a folder not writable).
    bool RunGallery(const std::string& input);

    bool Interrupted() const { return console_.interrupted(); }
    RunStop Stop() const { return Interrupted() ? RunStop::Interrupted : stop_; }
    RunTotals& Totals() { return totals_; }

  private:
    enum class RowEnd { Done, Interrupted, WriteFailed };

    std::optional<GalleryLoad> Load(const std::string& input, const Text& code);
    // The gallery's folder, locked for this run (waiting while another run holds
    // it): its title's, or "title (code)" when that one holds another gallery.
    // Empty when the run must end (interrupted, or the folder cannot be written).
    // `*waited` tells whether another run held it first.
    std::string TakeGalleryFolder(const Gallery& gallery, const GalleryInfo& info,
                                  std::unique_ptr<platform::FileLock>* lock, bool* waited);
    // Reports a page, and keeps its report for the gallery's info file.
    void PageDone(const GalleryInfo& info, const PageReport& page);
    // What the gallery leaves after its pages (--write-info, --archive); false
    // when it could not be written.
    bool RecordGallery(const GalleryInfo& info, const GalleryTotals& totals, bool done);
    // Whether the archive names the gallery.
    bool Archived(const Text& code) const;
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
    RunStop stop_ = RunStop::None;
    bool outputReady_ = false;
    std::unique_ptr<ImageWriter> writer_;
    std::set<Text> codes_;                   // the galleries of this run, each taken once
    const std::string program_;              // name and version, for the info files
    std::set<std::string> archive_;          // the entries of --archive
    std::map<int, PageReport> pageReports_;  // the gallery's pages so far, with --write-info
};

bool GetRun::ReadArchiveFile(std::string* error) {
    if (options_.archiveFile.empty() || ReadArchive(options_.archiveFile, &archive_)) {
        return true;
    }
    *error = reporter_.Wording(Message::CannotReadArchive, {options_.archiveFile});
    return false;
}

bool GetRun::Archived(const Text& code) const {
    return !options_.archiveFile.empty() &&
           archive_.contains(
               ArchiveEntry(platform::GbkToUtf8(hosts_.pageBase), platform::GbkToUtf8(code)));
}

void GetRun::PageDone(const GalleryInfo& info, const PageReport& page) {
    if (options_.writeInfo) {
        pageReports_[page.number] = page;
    }
    reporter_.Page(info, page);
}

bool GetRun::RecordGallery(const GalleryInfo& info, const GalleryTotals& totals, bool done) {
    if (options_.writeInfo && !WriteGalleryInfo(info, pageReports_, program_)) {
        reporter_.Error(reporter_.Wording(Message::CannotWriteFile,
                                          {platform::JoinPath(info.folder, GalleryInfoName)}));
        return false;
    }
    // Saved whole: every page of the gallery, none failed.
    const int pages = static_cast<int>(info.pageAddresses.size());
    if (options_.archiveFile.empty() || !done || !totals.failed.empty() ||
        totals.saved + totals.skipped != pages) {
        return true;
    }
    const std::string entry = ArchiveEntry(platform::GbkToUtf8(hosts_.pageBase), info.code);
    if (!AddToArchive(options_.archiveFile, entry)) {
        reporter_.Error(reporter_.Wording(Message::CannotAddToArchive, {options_.archiveFile}));
        return false;
    }
    archive_.insert(entry);
    return true;
}

bool GetRun::ReportWrites(const GalleryInfo& info, GalleryTotals* totals, bool wait) {
    bool allWritten = true;
    for (ImageWriter::Written& written : writer_->Take(wait)) {
        if (!written.ok) {
            if (allWritten) {
                reporter_.Error(reporter_.Wording(Message::CannotWriteFile, {written.path}));
            }
            allWritten = false;
            totals->failed.push_back({written.number, "could not be written"});
            PageDone(info, {.number = written.number,
                            .outcome = PageOutcome::Failed,
                            .reason = "could not be written",
                            .attempts = written.attempts,
                            .image = written.image});
            continue;
        }
        ++totals->saved;
        totals->bytes += written.bytes;
        PageDone(info, {.number = written.number,
                        .outcome = PageOutcome::Saved,
                        .file = std::move(written.path),
                        .bytes = written.bytes,
                        .attempts = written.attempts,
                        .image = std::move(written.image)});
    }
    return allWritten;
}

// The folder above `path`; empty at the top.
std::string ParentOf(const std::string& path) {
    const std::size_t separator = path.find_last_of(std::string("/") + platform::PathSeparator);
    return separator == std::string::npos || separator == 0 ? std::string()
                                                            : path.substr(0, separator);
}

// Makes `folder` with every missing folder above it, as "mkdir -p" does.
bool MakeFolderAndParents(const std::string& folder) {
    if (platform::CreateFolder(folder)) {
        return true;
    }
    const std::string parent = ParentOf(folder);
    return !parent.empty() && !platform::PathExists(parent) && MakeFolderAndParents(parent) &&
           platform::CreateFolder(folder);
}

// Why `folder` could not be made: the nearest level above it that is there is a
// file, or a folder that takes no new folder.
std::string WhyNoFolder(const std::string& folder, const Reporter& reporter) {
    std::string level = ParentOf(folder);
    while (!level.empty() && !platform::PathExists(level)) {
        level = ParentOf(level);
    }
    if (level.empty()) {
        return reporter.Wording(Message::FolderCannotBeMadeHere);
    }
    if (platform::CreateFolder(level)) {
        return reporter.Wording(Message::LevelTakesNoFolder, {level});
    }
    return reporter.Wording(Message::LevelIsAFile, {level});
}

bool GetRun::PrepareOutputFolder() {
    if (platform::PathExists(options_.outputFolder) &&
        !platform::CreateFolder(options_.outputFolder)) {
        reporter_.Error(reporter_.Wording(Message::OutputFolderIsAFile, {options_.outputFolder}));
        return false;
    }
    if (!MakeFolderAndParents(options_.outputFolder)) {
        reporter_.Error(reporter_.Wording(
            Message::CannotCreateOutputFolder,
            {options_.outputFolder, WhyNoFolder(options_.outputFolder, reporter_)}));
        return false;
    }
    if (!platform::CreateFolder(SiteFolderIn(options_.outputFolder))) {
        reporter_.Error(
            reporter_.Wording(Message::CannotWriteOutputFolder, {options_.outputFolder}));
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

std::optional<GalleryLoad> GetRun::Load(const std::string& input, const Text& code) {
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
            PageDone(info, report);
            return RowEnd::Done;
        }
    }
    const Text& address = gallery.pageAddresses[static_cast<std::size_t>(number - 1)];
    // The page and its image each have their own retries: once the page has
    // come, only its image is asked for again.
    int pageAttempts = 0;
    int imageAttempts = 0;
    Text imageUrl;  // empty until a page with its image address has come
    const auto takeImageUrl = [&](const Text& page) -> std::optional<Failure> {
        imageUrl = ImageUrlOfPage(hosts_.imageBase, gallery.title, page);
        if (imageUrl == hosts_.imageBase + "/") {
            imageUrl.clear();
            return Failure{"no image on the page", true};
        }
        return std::nullopt;
    };
    bool pageFromGallery = number == 1;  // the first page came with the gallery
    for (;;) {
        if (!WaitForTurn()) {
            return RowEnd::Interrupted;
        }
        std::optional<Failure> failure;
        const auto start = Clock::now();
        std::size_t bytes = 0;
        std::optional<int> retryAfter;
        int* attempts = &pageAttempts;  // the request that the failure counts against
        if (imageUrl.empty()) {
            ++pageAttempts;
            if (pageFromGallery) {
                pageFromGallery = false;
                failure = takeImageUrl(gallery.firstPage);
            } else {
                const PageAnswer page = RequestGalleryPage(hosts_, address, requests_);
                bytes += page.page.size();
                retryAfter = page.retryAfterSeconds;
                failure = PageFailure(page);
                if (!failure) {
                    failure = takeImageUrl(page.page);
                }
            }
        }
        if (!failure) {
            attempts = &imageAttempts;
            ++imageAttempts;
            report.image = platform::GbkToUtf8(imageUrl);
            ImageAnswer image = RequestGalleryImage(hosts_, imageUrl, requests_);
            bytes += image.body.size();
            failure = ImageFailure(image);
            retryAfter = image.retryAfterSeconds;
            if (!failure) {
                // An error page, or text that begins like an image, never replaces a file.
                const platform::image::ImageCheck check = platform::image::CheckImage(image.body);
                if (check.verdict != platform::image::ImageVerdict::Image) {
                    failure = RefusedImage(check);
                }
            }
            if (!failure) {
                const std::string_view extension =
                    options_.jpgNames ? "jpg" : ImageFileExtension(image.body);
                writer_->Write(
                    number, platform::JoinPath(info.folder, PageFileName(number, extension)),
                    std::move(image.body), std::max(pageAttempts, imageAttempts), report.image);
            }
        }
        report.attempts = std::max(pageAttempts, imageAttempts);
        nextRequest_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(pace_);
        SpendRate(start, bytes);
        if (!failure) {
            return RowEnd::Done;  // reported once written
        }
        if (failure->interrupted || Interrupted()) {
            return RowEnd::Interrupted;
        }
        if (!failure->retryable || *attempts > options_.retries) {
            if (!ReportWrites(info, totals, true)) {
                return RowEnd::WriteFailed;
            }
            report.outcome = PageOutcome::Failed;
            report.reason = failure->reason;
            totals->failed.push_back({number, failure->reason});
            PageDone(info, report);
            return RowEnd::Done;
        }
        reporter_.Retrying(info, number, failure->reason, PauseBeforeRetry(*attempts, retryAfter));
    }
}

std::string GetRun::TakeGalleryFolder(const Gallery& gallery, const GalleryInfo& info,
                                      std::unique_ptr<platform::FileLock>* lock, bool* waited) {
    // A gallery without a title gets a folder named by its code, so that two
    // such galleries never share one.
    const Text name = gallery.title.empty() ? gallery.code : gallery.title;
    const std::string candidates[] = {
        GalleryFolderIn(options_.outputFolder, name),
        GalleryFolderIn(options_.outputFolder, name + " (" + gallery.code + ")"),
    };
    const GalleryIdentity identity{.code = info.code,
                                   .pageAddress = info.pageAddresses.front(),
                                   .pageCount = static_cast<int>(info.pageAddresses.size())};
    for (const std::string& folder : candidates) {
        const bool made = platform::CreateFolder(folder);
        auto held =
            std::make_unique<platform::FileLock>(platform::JoinPath(folder, GalleryLockName));
        if (!made || !held->Opened()) {
            reporter_.Error(reporter_.Wording(
                made ? Message::CannotWriteFolder : Message::CannotCreateFolder, {folder}));
            stop_ = RunStop::CannotWrite;
            return {};
        }
        if (!held->TryLock()) {
            *waited = true;
            reporter_.WaitingForFolder(info, folder);
            while (!held->TryLock()) {
                if (Interrupted()) {
                    return {};
                }
                std::this_thread::sleep_for(LockPoll);
            }
        }
        FolderClaim claim = ClaimGalleryFolder(folder, identity);
        // The folder that bears the code in its name is the gallery's own, whatever it held.
        if (claim == FolderClaim::Another && &folder == &candidates[1]) {
            claim =
                WriteGalleryRecord(folder, identity) ? FolderClaim::Ours : FolderClaim::WriteFailed;
        }
        if (claim == FolderClaim::Ours) {
            *lock = std::move(held);
            return folder;
        }
        if (claim == FolderClaim::WriteFailed) {
            reporter_.Error(reporter_.Wording(Message::CannotWriteFolder, {folder}));
            stop_ = RunStop::CannotWrite;
            return {};
        }
    }
    return {};
}

bool GetRun::RunGallery(const std::string& input) {
    const Text code = GalleryCodeOfInput(hosts_.pageBase, platform::Utf8ToGbk(input));
    if (code.empty()) {
        reporter_.GalleryNotLoaded(input, WhyNotAnInput(platform::GbkToUtf8(hosts_.pageBase)));
        ++totals_.notLoaded;
        return true;
    }
    if (!codes_.insert(code).second) {
        reporter_.GallerySkipped(input, platform::GbkToUtf8(code), "given more than once");
        return true;
    }
    if (!options_.list && Archived(code)) {
        reporter_.GallerySkipped(input, platform::GbkToUtf8(code), "in the archive");
        ++totals_.skippedGalleries;
        return true;
    }
    const std::optional<GalleryLoad> load = Load(input, code);
    if (!load) {
        if (Interrupted()) {
            totals_.notTried.push_back(input);
            return false;
        }
        return true;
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
    if (options_.list) {
        ++totals_.galleries;
        reporter_.GalleryListed(info);
        return true;
    }

    if (!outputReady_ && !PrepareOutputFolder()) {
        stop_ = RunStop::OutputFolder;
        totals_.notTried.push_back(input);
        return false;
    }
    const int pageCount = static_cast<int>(gallery.pageAddresses.size());
    info.firstPage = options_.range.first;
    info.lastPage = std::min(options_.range.last.value_or(pageCount), pageCount);
    std::unique_ptr<platform::FileLock> lock;  // held until the gallery is done
    bool waited = false;
    info.folder = TakeGalleryFolder(gallery, info, &lock, &waited);
    if (info.folder.empty()) {
        totals_.notTried.push_back(input);
        return false;
    }
    // The run that held the folder may have saved the gallery whole meanwhile.
    std::string archiveFault;
    if (waited && ReadArchiveFile(&archiveFault) && Archived(code)) {
        reporter_.GallerySkipped(input, info.code, "in the archive");
        ++totals_.skippedGalleries;
        return true;
    }
    pageReports_.clear();
    ++totals_.galleries;
    reporter_.GalleryStarted(info);
    GalleryTotals totals;
    RowEnd end = RowEnd::Done;
    for (int number = info.firstPage; number <= info.lastPage; ++number) {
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
    if (end != RowEnd::WriteFailed && !RecordGallery(info, totals, end == RowEnd::Done)) {
        end = RowEnd::WriteFailed;
    }
    if (end == RowEnd::WriteFailed) {
        stop_ = RunStop::CannotWrite;
    }
    reporter_.GalleryEnded(info, totals, Stop());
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

    // What the image library says of an image, the run's own report tells.
    platform::image::KeepImageLibraryQuiet();
    Reporter reporter(ModeOf(options, console), console, language);
    GetRun run(
        options,
        {.pageBase = platform::Utf8ToGbk(pageBase), .imageBase = platform::Utf8ToGbk(imageBase)},
        std::move(requests), console, reporter, "tavelloq-get " + defaults.version);
    if (std::string fault; !run.ReadArchiveFile(&fault)) {
        return UsageError(console, fault, language);
    }
    // An interrupt ends a request under way within a moment, not when it is done.
    const platform::ScopedRequestWaitHook stopOnInterrupt(
        [&console] { return !console.interrupted(); });
    std::size_t next = 0;
    while (next < options.galleries.size() && !run.Interrupted() &&
           run.RunGallery(options.galleries[next++])) {
    }
    // What the run stopped before, for its summary (a gallery that stopped the run
    // before it began has named itself).
    for (; next < options.galleries.size(); ++next) {
        run.Totals().notTried.push_back(options.galleries[next]);
    }
    const RunTotals& totals = run.Totals();
    const RunStop stop = run.Stop();
    int exitCode = ExitAllSaved;
    if (stop == RunStop::Interrupted) {
        exitCode = console.interruptExitCode ? console.interruptExitCode() : ExitInterrupted;
    } else if (stop == RunStop::CannotWrite) {
        exitCode = ExitStopped;
    } else if (stop == RunStop::OutputFolder || totals.notLoaded > 0) {
        exitCode = ExitNotLoaded;
    } else if (totals.failed > 0) {
        exitCode = ExitSomeFailed;
    }
    reporter.RunEnded(totals, stop, exitCode, options.list);
    return exitCode;
}

}  // namespace tavelloq::get
