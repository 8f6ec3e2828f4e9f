/*
 * Reports a run in one of four ways: JSON objects, a progress line redrawn in place, one line per
 * event, or little beyond errors. GalleryStarted resets the counters and the clock, Page adds each
 * result to them, and DrawProgress shows them, while the closing summaries use totals handed in by
 * the caller. The width of the last progress line is shared state: as long as it is above zero the
 * cursor stands on an unfinished line, which EndProgressLine must close before an ordinary line is
 * written.
 */
#include "get/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "get/json_text.h"

namespace tavelloq::get {
namespace {

// The caller names both messages, since how a count changes the noun depends on the language. Zero
// takes `many`.
std::string Quantity(Language language, int count, Message one, Message many) {
    return Say(language, count == 1 ? one : many, {std::to_string(count)});
}

// An empty title leaves the code alone, without a trailing space.
std::string Named(const GalleryInfo& gallery) {
    return gallery.title.empty() ? gallery.code : gallery.code + " " + gallery.title;
}

// Characters of UTF-8 `text` (not its bytes), for padding a redrawn line.
std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (const char byte : text) {
        // Continuation bytes have the form 10xxxxxx, so each other byte starts a character and
        // adds one. "图a" is the four bytes E5 9B BE 61 and counts as 2.
        count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    }
    return count;
}

// `text` cut to at most `columns` columns, counting a character above U+1000
// (Chinese, among others) as two.
std::string FitColumns(const std::string& text, int columns) {
    // Zero or less means no limit, not an empty result.
    if (columns <= 0) {
        return text;
    }
    int used = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        // The lead byte gives the length of the sequence: below 0x80 one byte, below 0xE0 two,
        // below 0xF0 three, else four. Sequences of three or four bytes count as two columns.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const int width = length >= 3 ? 2 : 1;
        // Tested before the character is added, so the cut falls between characters and never
        // inside one. With 5 columns, "图集名" uses 2, then 4, and the third would make 6, so its
        // first six bytes are returned.
        if (used + width > columns) {
            return text.substr(0, at);
        }
        used += width;
        at += length;
    }
    return text;
}

// `text` with the control characters (C0, DEL and C1) that a site may put into a
// title written as "?": what reaches a terminal must not move its cursor, clear
// it or send it commands.
std::string Printable(std::string_view text) {
    std::string printable;
    printable.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        // Newline and tab fall below 0x20 too, so a text of several lines comes out as one.
        if (byte < 0x20 || byte == 0x7F) {
            printable += '?';
        } else if (byte == 0xC2 && at + 1 < text.size() &&
                   static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[at + 1]) <= 0x9F) {
            printable += '?';
            // Steps over the second byte, which would otherwise be copied alone and leave broken
            // UTF-8.
            ++at;
        } else {
            printable += static_cast<char>(byte);
        }
    }
    return printable;
}

// Must measure as FitColumns does, because DrawProgress subtracts this width from the terminal's
// and then lets FitColumns cut to the rest.
int ColumnWidth(const std::string& text) {
    int width = 0;
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        width += length >= 3 ? 2 : 1;
        at += length;
    }
    return width;
}

std::string Duration(Language language, double seconds) {
    // Rounding comes before the choice of unit, so 59.6 seconds is given as 1 minute 0 seconds and
    // not as 60 seconds.
    const long whole = std::lround(seconds);
    if (whole < 60) {
        return Say(language, Message::DurationSeconds, {std::to_string(whole)});
    }
    if (whole < 3600) {
        return Say(language, Message::DurationMinutes,
                   {std::to_string(whole / 60), std::to_string(whole % 60)});
    }
    // The remainder is taken first, then divided: 3725 gives 1 hour, and 125 seconds left over
    // give 2 minutes. The odd seconds are dropped.
    return Say(language, Message::DurationHours,
               {std::to_string(whole / 3600), std::to_string(whole % 3600 / 60)});
}

// Joins the pages as "3 (reason), 8 (reason)"; an empty list gives an empty string.
std::string FailedList(const std::vector<FailedPage>& failed) {
    std::string text;
    for (const FailedPage& page : failed) {
        text += text.empty() ? "" : ", ";
        text += std::to_string(page.number) + " (" + page.reason + ")";
    }
    return text;
}

// The last part of the path `file`.
std::string FileNameOf(const std::string& file) {
    // Looks for both kinds of separator, so a path that mixes them still yields its last part.
    const std::size_t separator = file.find_last_of("/\\");
    return separator == std::string::npos ? file : file.substr(separator + 1);
}

// "4-6" for the pages from `first` to `last`, "4" for one.
std::string PagesLeft(int first, int last) {
    return first == last ? std::to_string(first)
                         : std::to_string(first) + "-" + std::to_string(last);
}

// These words are the "status" values of the JSON page event, so they stay the same in whichever
// language the reports are.
const char* OutcomeName(PageOutcome outcome) {
    switch (outcome) {
        case PageOutcome::Saved:
            return "saved";
        case PageOutcome::Skipped:
            return "skipped";
        case PageOutcome::Failed:
            break;
    }
    return "failed";
}

}  // namespace

// Units are decimal: 999 gives "999 B", 12300 gives "12 KB" and 1500000 gives "1.5 MB". The buffer
// has room for the largest 64-bit value, and the cast in the last branch loses nothing because the
// number is below 1000 there.
std::string ByteSize(std::uint64_t bytes) {
    char text[32];
    if (bytes >= 1000 * 1000) {
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    } else if (bytes >= 1000) {
        std::snprintf(text, sizeof text, "%.0f KB", static_cast<double>(bytes) / 1e3);
    } else {
        std::snprintf(text, sizeof text, "%u B", static_cast<unsigned>(bytes));
    }
    return text;
}

Reporter::Reporter(ReportMode mode, const GetConsole& console, Language language)
    : mode_(mode), console_(console), language_(language) {}

void Reporter::Line(const std::string& text) {
    // The newline is added after Printable, which would turn it into "?".
    console_.writeError(Printable(text) + "\n");
}

// Needs a complete, non-empty object. Its closing brace is removed so that the time can be added
// as the last member: {"event":"x"} becomes {"event":"x","time":"..."}. The parameter is a copy,
// so the caller's string keeps its brace.
void Reporter::Json(std::string object) {
    object.pop_back();  // the closing brace, after the time
    console_.writeOutput(object + ",\"time\":\"" + UtcTimeText(std::chrono::system_clock::now()) +
                         "\"}\n");
}

// Does not look at the mode, so errors are written in JSON and quiet runs as well, through
// writeError and apart from the JSON objects.
void Reporter::Error(const std::string& message) {
    EndProgressLine();
    Line("tavelloq-get: " + message);
}

// The JSON event shares the name "gallery" with that of GalleryStarted, but carries the page
// addresses where the other has the page count and the folder. In the three other modes the same
// plain text is written, with fixed labels, through writeOutput because here it is the result
// itself.
void Reporter::GalleryListed(const GalleryInfo& gallery) {
    if (mode_ == ReportMode::Json) {
        std::string pages;
        for (const std::string& address : gallery.pageAddresses) {
            if (!pages.empty()) {
                pages += ',';
            }
            pages += JsonString(address);
        }
        Json("{\"event\":\"gallery\",\"input\":" + JsonString(gallery.input) +
             ",\"code\":" + JsonString(gallery.code) + ",\"title\":" + JsonString(gallery.title) +
             ",\"images\":" + std::to_string(gallery.imageCount) + ",\"addresses\":[" + pages +
             "]}");
        return;
    }
    std::string text =
        "title: " + gallery.title + "\nimages: " + std::to_string(gallery.imageCount) + "\n";
    for (const std::string& address : gallery.pageAddresses) {
        text += address + "\n";
    }
    console_.writeOutput(text);
}

void Reporter::GalleryStarted(const GalleryInfo& gallery) {
    // Counters and clock have to be reset before the switch, since DrawProgress reads them and
    // would otherwise show the previous gallery's figures.
    current_ = {};
    pagesDone_ = 0;
    pagesFetched_ = 0;
    // A steady clock does not jump when the system time is changed, so speed and time left stay
    // meaningful.
    started_ = std::chrono::steady_clock::now();
    switch (mode_) {
        case ReportMode::Json:
            Json("{\"event\":\"gallery\",\"input\":" + JsonString(gallery.input) + ",\"code\":" +
                 JsonString(gallery.code) + ",\"title\":" + JsonString(gallery.title) +
                 ",\"images\":" + std::to_string(gallery.imageCount) +
                 ",\"pages\":" + std::to_string(gallery.pageAddresses.size()) +
                 ",\"folder\":" + JsonString(gallery.folder) + "}");
            break;
        case ReportMode::Terminal:
            DrawProgress(gallery);
            break;
        case ReportMode::Lines:
            Line(Say(language_, Message::GalleryInto,
                     {Named(gallery),
                      Quantity(language_, static_cast<int>(gallery.pageAddresses.size()),
                               Message::PageCountOne, Message::PageCountMany),
                      gallery.folder}));
            break;
        case ReportMode::Quiet:
            break;
    }
}

// In JSON mode the failure is reported twice, as an event and as an error line, so someone
// watching only the errors sees it too.
void Reporter::GalleryNotLoaded(const std::string& input, const std::string& reason) {
    if (mode_ == ReportMode::Json) {
        Json("{\"event\":\"gallery-failed\",\"input\":" + JsonString(input) +
             ",\"reason\":" + JsonString(reason) + "}");
    }
    Error(input + ": " + reason);
}

// A skipped gallery is no failure, so a quiet run does not mention it.
void Reporter::GallerySkipped(const std::string& input, const std::string& code,
                              const std::string& reason) {
    switch (mode_) {
        case ReportMode::Json:
            Json("{\"event\":\"gallery-skipped\",\"input\":" + JsonString(input) +
                 ",\"code\":" + JsonString(code) + ",\"reason\":" + JsonString(reason) + "}");
            break;
        case ReportMode::Terminal:
        case ReportMode::Lines:
            EndProgressLine();
            Line(Say(language_, Message::GallerySkippedLine, {input, reason}));
            break;
        case ReportMode::Quiet:
            break;
    }
}

// Leaves the page counters alone, so it does not depend on GalleryStarted having reset them.
void Reporter::WaitingForFolder(const GalleryInfo& gallery, const std::string& folder) {
    switch (mode_) {
        case ReportMode::Json:
            Json("{\"event\":\"waiting\",\"code\":" + JsonString(gallery.code) +
                 ",\"folder\":" + JsonString(folder) + "}");
            break;
        case ReportMode::Terminal:
        case ReportMode::Lines:
            EndProgressLine();
            Line(Say(language_, Message::WaitingForFolder, {Named(gallery), folder}));
            break;
        case ReportMode::Quiet:
            break;
    }
}

// Expects page.number to count from 1 and to lie within the gallery's page addresses, because it
// serves as an index below. The counting comes before the switch and so happens in every mode.
void Reporter::Page(const GalleryInfo& gallery, const PageReport& page) {
    ++pagesDone_;
    // The page that was being retried is now settled, so its note must not show up in the next
    // drawing.
    retryNote_.clear();
    switch (page.outcome) {
        case PageOutcome::Saved:
            ++current_.saved;
            // Saved and failed pages count as fetched, skipped ones do not. Skipped pages take
            // almost no time and would make the estimate of the time left far too short.
            ++pagesFetched_;
            current_.bytes += page.bytes;
            break;
        case PageOutcome::Skipped:
            ++current_.skipped;
            break;
        case PageOutcome::Failed:
            ++pagesFetched_;
            current_.failed.push_back({page.number, page.reason});
            break;
    }
    // The total is that of the whole gallery, so with a range from 3 to 10 in a gallery of 12
    // pages the first report says "3/12".
    const std::string of =
        std::to_string(page.number) + "/" + std::to_string(gallery.pageAddresses.size());
    switch (mode_) {
        case ReportMode::Json: {
            std::string object = "{\"event\":\"page\",\"code\":" + JsonString(gallery.code) +
                                 ",\"page\":" + std::to_string(page.number) + ",\"status\":\"" +
                                 OutcomeName(page.outcome) + "\"";
            // A failed page has a reason in place of a file, and only a saved one has a size, so a
            // reader of the events must look at the status before expecting these members.
            if (page.outcome == PageOutcome::Failed) {
                object += ",\"reason\":" + JsonString(page.reason);
            } else {
                object += ",\"file\":" + JsonString(page.file);
            }
            if (page.outcome == PageOutcome::Saved) {
                object += ",\"bytes\":" + std::to_string(page.bytes);
            }
            object += ",\"attempts\":" + std::to_string(page.attempts);
            object += ",\"address\":" +
                      JsonString(gallery.pageAddresses[static_cast<std::size_t>(page.number - 1)]);
            // The image address and the file name are left out when unknown, not written as empty
            // strings.
            if (!page.image.empty()) {
                object += ",\"image\":" + JsonString(page.image);
            }
            if (!page.file.empty()) {
                object += ",\"name\":" + JsonString(FileNameOf(page.file));
            }
            object += "}";
            Json(object);
            break;
        }
        case ReportMode::Terminal:
            DrawProgress(gallery);
            break;
        case ReportMode::Lines:
            if (page.outcome == PageOutcome::Saved) {
                Line(Say(language_, Message::PageSaved,
                         {gallery.code, of, page.file, ByteSize(page.bytes)}));
            } else if (page.outcome == PageOutcome::Skipped) {
                Line(Say(language_, Message::PageAlreadyThere, {gallery.code, of, page.file}));
            } else {
                Line(Say(language_, Message::PageFailed, {gallery.code, of, page.reason}));
            }
            break;
        case ReportMode::Quiet:
            break;
    }
}

// Does not touch the page counters, since the page is still open; Page counts it once when its
// outcome is known. A quiet run prints nothing here, and the progress line is not drawn for a
// gallery without page addresses.
void Reporter::Retrying(const GalleryInfo& gallery, int number, const std::string& reason,
                        double pauseSeconds) {
    char pause[32];
    // %g drops needless zeros, so 2 gives "2" and 1.5 gives "1.5". The same text serves as an
    // unquoted JSON number and as part of a sentence.
    std::snprintf(pause, sizeof pause, "%g", pauseSeconds);
    if (mode_ == ReportMode::Json) {
        Json("{\"event\":\"retry\",\"code\":" + JsonString(gallery.code) +
             ",\"page\":" + std::to_string(number) + ",\"reason\":" + JsonString(reason) +
             ",\"pause\":" + pause + "}");
    } else if (mode_ == ReportMode::Lines) {
        Line(Say(language_, Message::PageAgainIn,
                 {gallery.code, std::to_string(number), reason, pause}));
    } else if (mode_ == ReportMode::Terminal && !gallery.pageAddresses.empty()) {
        // The note is kept in a member so that it stays in each redraw until Page clears it.
        retryNote_ = Say(language_, Message::ProgressAgainIn, {std::to_string(number), pause});
        DrawProgress(gallery);
    }
}

void Reporter::DrawProgress(const GalleryInfo& gallery) {
    const std::size_t pages = gallery.pageAddresses.size();
    std::string text =
        Say(language_, Message::ProgressPages,
            {std::to_string(pagesDone_), std::to_string(pages), ByteSize(current_.bytes)});
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    // Right after the start a tiny elapsed time would give a wild speed, or a division by zero.
    // After that, 3000000 bytes in 4 seconds show as 750 KB/s.
    if (elapsed > 0.5 && current_.bytes > 0) {
        text += ", " + ByteSize(static_cast<std::uint64_t>(current_.bytes / elapsed)) + "/s";
    }
    // Both conditions protect the arithmetic: the first the division, the second the unsigned
    // subtraction. With 12 pages, 4 skipped and 2 fetched in 6 seconds, a page takes 3 seconds and
    // the 6 left take 18.
    if (pagesFetched_ > 0 && pagesDone_ < static_cast<int>(pages)) {
        const double perPage = elapsed / pagesFetched_;
        text += Say(language_, Message::ProgressLeft,
                    {Duration(language_, perPage * static_cast<double>(pages - pagesDone_))});
    }
    if (!current_.failed.empty()) {
        text += Say(language_, Message::ProgressFailed, {std::to_string(current_.failed.size())});
    }
    if (!retryNote_.empty()) {
        text += " (" + retryNote_ + ")";
    }
    // On a narrow terminal the title gives way first, the numbers last.
    if (console_.errorColumns > 0) {
        // The last column stays free, as many consoles wrap once it is filled and \r would then
        // return to the wrong row. With 80 columns and 30 columns of numbers the name gets 49. It
        // keeps at least 8, and if that is too much the outer FitColumns cuts the end of the
        // numbers.
        const int room = std::max(console_.errorColumns - 1 - ColumnWidth(text), 8);
        text = FitColumns(FitColumns(Printable(Named(gallery)), room) + text,
                          console_.errorColumns - 1);
    } else {
        // Without a known width nothing is cut.
        text = Printable(Named(gallery)) + text;
    }
    const std::size_t width = CharacterCount(text);
    // Spaces over what is left of a longer line before (no escape codes: not every
    // console reads them).
    std::string line = "\r" + text;
    // If the line before had 40 characters and this one has 34, six spaces follow.
    if (width < progressWidth_) {
        line += std::string(progressWidth_ - width, ' ');
    }
    // Stored without the added spaces, and read by EndProgressLine as the sign of an open line.
    progressWidth_ = width;
    // No newline is written, so the next drawing can start over the same line with \r.
    console_.writeError(line);
}

void Reporter::EndProgressLine() {
    // The width is above zero only after DrawProgress, so in the other modes, and on a second call
    // in a row, this writes nothing.
    if (progressWidth_ > 0) {
        console_.writeError("\n");
        progressWidth_ = 0;
    }
}

void Reporter::GalleryEnded(const GalleryInfo& gallery, const GalleryTotals& totals, RunStop stop) {
    const bool interrupted = stop == RunStop::Interrupted;
    const int pages = static_cast<int>(gallery.pageAddresses.size());
    // Failed pages count as done, because they were tried. The pages left follow from this number
    // alone, which relies on pages being handled in rising order without gaps. For a range from 3
    // to 10 with 2 saved, 1 skipped and 1 failed, 4 are done and the first one left is 7.
    const int done = totals.saved + totals.skipped + static_cast<int>(totals.failed.size());
    // The pages of the run's range after those done, which a stopped run never tried.
    const int firstLeft = gallery.firstPage + done;
    // A last page of zero means the range runs to the end of the gallery.
    const int lastLeft = gallery.lastPage > 0 ? gallery.lastPage : pages;
    if (mode_ == ReportMode::Json) {
        std::string notTried;
        // When the whole range was handled, the first page left lies just past the last, so the
        // loop does not run and the list is empty.
        for (int page = firstLeft; page <= lastLeft; ++page) {
            notTried += notTried.empty() ? "" : ",";
            notTried += std::to_string(page);
        }
        std::string failed;
        for (const FailedPage& page : totals.failed) {
            if (!failed.empty()) {
                failed += ',';
            }
            failed += "{\"page\":" + std::to_string(page.number) +
                      ",\"reason\":" + JsonString(page.reason) + "}";
        }
        // An interrupted run is also a stopped one, so both members are true for it; "stopped"
        // alone marks a run that ended early for another reason.
        Json("{\"event\":\"summary\",\"code\":" + JsonString(gallery.code) + ",\"title\":" +
             JsonString(gallery.title) + ",\"saved\":" + std::to_string(totals.saved) +
             ",\"skipped\":" + std::to_string(totals.skipped) + ",\"failed\":[" + failed +
             "],\"bytes\":" + std::to_string(totals.bytes) +
             ",\"interrupted\":" + (interrupted ? "true" : "false") + ",\"stopped\":" +
             (stop != RunStop::None ? "true" : "false") + ",\"not-tried\":[" + notTried + "]}");
        return;
    }
    EndProgressLine();
    // Quiet runs report a gallery only if pages failed or the run was stopped.
    if (mode_ == ReportMode::Quiet && totals.failed.empty() && stop == RunStop::None) {
        return;
    }
    std::string text;
    // Compares with the size of the whole gallery, so a range of 8 pages out of 12 gets the
    // ordinary summary even when all 8 were there.
    if (totals.skipped == pages) {
        text = Say(language_, pages == 1 ? Message::AllPagesThereOne : Message::AllPagesThereMany,
                   {Named(gallery), std::to_string(pages)});
    } else {
        text = Say(language_, Message::GallerySummary,
                   {Named(gallery), std::to_string(totals.saved), ByteSize(totals.bytes),
                    std::to_string(totals.skipped), std::to_string(totals.failed.size())});
        const int left = lastLeft - firstLeft + 1;
        // A stop that comes after the last page leaves nothing over and adds no remark. With pages
        // 7 to 10 left the count is 10 - 7 + 1 = 4.
        if (interrupted && left > 0) {
            text += Say(language_, Message::NotDoneInterrupted, {std::to_string(left)});
        } else if (stop != RunStop::None && left > 0) {
            text += Say(language_, Message::NotTriedStopped,
                        {std::to_string(left), PagesLeft(firstLeft, lastLeft)});
        }
    }
    Line(text);
    if (!totals.failed.empty()) {
        Line(Say(language_, Message::FailedPagesList, {FailedList(totals.failed)}));
    }
}

// The exit code appears only in the JSON event. That event is written for listing runs too, while
// the text modes leave out the summary when `listed` is set.
void Reporter::RunEnded(const RunTotals& totals, RunStop stop, int exitCode, bool listed) {
    const bool interrupted = stop == RunStop::Interrupted;
    std::string notTried;
    for (const std::string& input : totals.notTried) {
        notTried += notTried.empty() ? "" : ", ";
        notTried += input;
    }
    if (mode_ == ReportMode::Json) {
        std::string inputs;
        for (const std::string& input : totals.notTried) {
            inputs += inputs.empty() ? "" : ",";
            inputs += JsonString(input);
        }
        Json("{\"event\":\"total\",\"galleries\":" + std::to_string(totals.galleries) +
             ",\"not-loaded\":" + std::to_string(totals.notLoaded) + ",\"saved\":" +
             std::to_string(totals.saved) + ",\"skipped\":" + std::to_string(totals.skipped) +
             ",\"failed\":" + std::to_string(totals.failed) + ",\"interrupted\":" +
             (interrupted ? "true" : "false") + ",\"exit\":" + std::to_string(exitCode) +
             ",\"stopped\":" + (stop != RunStop::None ? "true" : "false") + ",\"not-tried\":[" +
             inputs + "],\"in-archive\":" + std::to_string(totals.skippedGalleries) + "}");
        return;
    }
    EndProgressLine();
    // Comes before the test for `listed`, so an interrupted listing still tells the user to run
    // the command again.
    if (interrupted) {
        Line(Say(language_, Message::InterruptedRunAgain));
    }
    // A run that stopped early always says where it got to, also when quiet.
    const bool stoppedEarly = stop != RunStop::None;
    // One gallery needs no overall summary, since its own report has just given the figures.
    // Galleries that failed to load or were skipped count as well, so one saved and one skipped
    // make two and get the line.
    const int galleries = totals.galleries + totals.notLoaded + totals.skippedGalleries;
    if (listed || (!stoppedEarly && (mode_ == ReportMode::Quiet || galleries < 2))) {
        return;
    }
    const auto galleriesOf = [this](int count) {
        return Quantity(language_, count, Message::GalleryCountOne, Message::GalleryCountMany);
    };
    std::string text = Say(language_, Message::RunSummary,
                           {galleriesOf(totals.galleries), std::to_string(totals.saved),
                            std::to_string(totals.skipped), std::to_string(totals.failed)});
    // This part and the two after it are added only when they have something to count, which keeps
    // an ordinary summary short.
    if (totals.notLoaded > 0) {
        text += Say(language_, Message::GalleriesNotLoaded, {galleriesOf(totals.notLoaded)});
    }
    if (totals.skippedGalleries > 0) {
        text += Say(language_, Message::GalleriesInArchive, {galleriesOf(totals.skippedGalleries)});
    }
    if (!totals.notTried.empty()) {
        text += Say(language_, Message::GalleriesNotTried,
                    {galleriesOf(static_cast<int>(totals.notTried.size()))});
    }
    Line(text);
    // Gives the inputs on a line of their own, so the summary stays readable when many galleries
    // are left.
    if (!totals.notTried.empty()) {
        Line(Say(language_, Message::NotTriedList, {notTried}));
    }
}

}  // namespace tavelloq::get
