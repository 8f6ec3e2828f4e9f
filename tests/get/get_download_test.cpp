// tavelloq-get saving galleries: files, progress and events, skip and resume,
// retries, the failed list and the exit codes.

#include <gmock/gmock.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <sstream>
#include <thread>

#include "get/gallery_folder.h"
#include "tests/get/get_fixture.h"
#include "tests/support/image_samples.h"
#include "tests/support/memory_probe.h"
#include "tools/demo-site/gallery_page.h"

namespace tavelloq::test {
namespace {

using test_support::Exchange;
using test_support::Response;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::chrono_literals;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool Sanitized = true;  // shadow memory and quarantines make memory figures meaningless
#else
constexpr bool Sanitized = false;
#endif

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// `text` as a JSON string without escapes ("\"text\""), built by appending: GCC's
// -O3 warns falsely about "\"" + std::string.
std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    quoted += text;
    quoted += '"';
    return quoted;
}

// The value of "name" in a one-line JSON object, as written ("\"saved\"", "3").
std::string JsonField(const std::string& object, const std::string& name) {
    const std::string key = "\"" + name + "\":";
    const std::size_t at = object.find(key);
    if (at == std::string::npos) {
        return "";
    }
    const std::size_t start = at + key.size();
    std::size_t end = start;
    int depth = 0;
    bool quoted = false;
    for (; end < object.size(); ++end) {
        const char c = object[end];
        if (quoted) {
            if (c == '\\') {
                ++end;
            } else if (c == '"') {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            if (depth == 0) {
                break;
            }
            --depth;
        } else if (c == ',' && depth == 0) {
            break;
        }
    }
    return object.substr(start, end - start);
}

TEST_F(GetTest, SavesEveryPagePacedThenFindsThemAllThereOnTheNextRun) {
    site_.AddGallery("3186", "夏天的海", 3);
    const GetResult first = Run({"--pace", "0.3", "3186"});
    EXPECT_EQ(first.exitCode, 0) << first.error;
    for (int page = 1; page <= 3; ++page) {
        EXPECT_EQ(ReadFile(GalleryFolder("夏天的海") / (std::to_string(page) + ".jpg")),
                  site_.ImageOf("3186", page));
    }
    // Without a terminal: one line per page, then the summary.
    const std::vector<std::string> lines = LinesOf(first.error);
    ASSERT_EQ(lines.size(), 5u) << first.error;
    EXPECT_THAT(lines[1], HasSubstr("3186 page 1/3: saved"));
    EXPECT_THAT(lines[3], HasSubstr("3186 page 3/3: saved"));
    EXPECT_THAT(lines[4], HasSubstr("3186 夏天的海: 3 saved"));
    EXPECT_THAT(lines[4], HasSubstr("0 failed"));
    // The first page comes with the gallery: one page request each, and the pace between rows.
    EXPECT_EQ(site_.PageRequests().size(), 3u);
    const std::vector<TimedRequest> images = site_.ImageRequests();
    ASSERT_EQ(images.size(), 3u);
    EXPECT_GE(images[1].arrival - images[0].arrival, 280ms);
    EXPECT_GE(images[2].arrival - images[1].arrival, 280ms);

    const GetResult second = Run({"3186"});
    EXPECT_EQ(second.exitCode, 0) << second.error;
    EXPECT_EQ(site_.ImageRequests().size(), 3u) << "no image is fetched again";
    EXPECT_THAT(second.error, HasSubstr("all 3 pages were already there"));

    const GetResult again = Run({"--overwrite", "3186"});
    EXPECT_EQ(again.exitCode, 0) << again.error;
    EXPECT_EQ(site_.ImageRequests().size(), 6u);
}

TEST_F(GetTest, JsonEventsNameEachPageAndTheFailedOnesWithTheirReason) {
    site_.AddGallery("7", "events", 3);
    site_.SetImage(site_.ImagePath("7", 2), Response(404, "<html>gone</html>"));
    const GetResult result = Run({"--json", "7"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.error, "");
    const std::vector<std::string> events = LinesOf(result.output);
    ASSERT_EQ(events.size(), 6u) << result.output;
    std::vector<std::string> kinds;
    for (const std::string& event : events) {
        kinds.push_back(JsonField(event, "event") + " " + JsonField(event, "status"));
    }
    EXPECT_THAT(kinds, ElementsAre("\"gallery\" ", "\"page\" \"saved\"", "\"page\" \"failed\"",
                                   "\"page\" \"saved\"", "\"summary\" ", "\"total\" "));
    EXPECT_EQ(JsonField(events[0], "title"), "\"events\"");
    EXPECT_EQ(JsonField(events[0], "images"), "3");
    EXPECT_EQ(JsonField(events[2], "reason"), "\"not found (HTTP 404)\"");
    EXPECT_EQ(JsonField(events[2], "attempts"), "1") << "a missing image is not asked for again";
    EXPECT_EQ(JsonField(events[3], "bytes"), std::to_string(site_.ImageOf("7", 3).size()));
    EXPECT_EQ(JsonField(events[3], "image"), Quoted(site_.ImageBase() + site_.ImagePath("7", 3)));
    EXPECT_EQ(JsonField(events[3], "address"), Quoted(site_.PageBase() + site_.PagePath("7", 3)));
    EXPECT_EQ(JsonField(events[3], "name"), "\"3.jpg\"");
    EXPECT_EQ(JsonField(events[2], "image"), Quoted(site_.ImageBase() + site_.ImagePath("7", 2)));
    EXPECT_EQ(JsonField(events[4], "failed"), "[{\"page\":2,\"reason\":\"not found (HTTP 404)\"}]");
    EXPECT_EQ(JsonField(events[5], "exit"), "1");
    EXPECT_FALSE(fs::exists(GalleryFolder("events") / "2.jpg"));
}

TEST_F(GetTest, FailedPagesAreListedWithTheirReasonAndExitOne) {
    site_.AddGallery("8", "mixed", 4);
    site_.SetImage(site_.ImagePath("8", 2), Response(200, "<html>an error page</html>"));
    site_.images.Route(site_.ImagePath("8", 3),
                       test_support::CloseMidBody(site_.ImageOf("8", 3).substr(0, 100), 5000));
    site_.SetPage(site_.PagePath("8", 4), Response(403, "no"));
    const GetResult result = Run({"--retries", "0", "8"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.error,
                HasSubstr("failed pages: 2 (not an image), 3 (cut off), 4 (refused (HTTP 403))"));
    EXPECT_EQ(AllFiles(), std::set<std::string>{"out/Murevo/mixed/1.jpg"});
}

// Pictures whose header claims more than their data holds, or more pixels than
// the image check takes (a valid one among them): none is saved, each failure
// says why, and the run's memory stays far below what the claims ask for; a
// valid picture just below the ceiling is saved.
TEST_F(GetTest, PicturesThatClaimTooMuchAreNotSavedAndSayWhy) {
    site_.AddGallery("9", "claims", 5);
    const std::string jpeg = test_support::MakeJpeg(200, 300, {.red = 90, .green = 160});
    site_.SetImage(site_.ImagePath("9", 1),
                   Response(200, test_support::WithClaimedSize(jpeg, 65000, 65000)));
    site_.SetImage(site_.ImagePath("9", 2),
                   Response(200, test_support::MakeBlackPng(30000, 30000)));
    site_.SetImage(site_.ImagePath("9", 3),
                   Response(200, test_support::WithClaimedSize(jpeg, 8000, 8000)));
    const std::string large = test_support::MakeBlackPng(8000, 8000);
    site_.SetImage(site_.ImagePath("9", 4), Response(200, large));
    test_support::PeakMemoryProbe probe;
    const GetResult result = Run({"--retries", "0", "9"});
    const std::size_t growth = probe.GrowthBytes();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.error, HasSubstr("failed pages: 1 (image too large (65000 x 65000 pixels, "
                                        "more than 67108864)), 2 (image too large (30000 x 30000 "
                                        "pixels, more than 67108864)), 3 (not an image)"));
    EXPECT_EQ(AllFiles(),
              (std::set<std::string>{"out/Murevo/claims/4.png", "out/Murevo/claims/5.jpg"}));
    EXPECT_EQ(ReadFile(GalleryFolder("claims") / "4.png"), large);
    if (probe.Available() && !Sanitized) {
        // The large one's pixels (61 MiB) and its bytes, held for the writer.
        EXPECT_LE(growth, 256u << 20);
        std::printf("tavelloq-get, pictures claiming too much: peak memory growth %zu MiB\n",
                    growth >> 20);
    }
}

TEST_F(GetTest, QuietSaysNothingButWhatFailed) {
    site_.AddGallery("15", "clean", 2);
    site_.AddGallery("16", "holes", 2);
    site_.SetImage(site_.ImagePath("16", 2), Response(404, "gone"));
    const GetResult clean = Run({"-q", "15"});
    EXPECT_EQ(clean.exitCode, 0);
    EXPECT_EQ(clean.error, "");
    const GetResult holes = Run({"--quiet", "15", "16"});
    EXPECT_EQ(holes.exitCode, 1);
    const std::vector<std::string> lines = LinesOf(holes.error);
    ASSERT_EQ(lines.size(), 2u) << holes.error;
    EXPECT_THAT(lines[0], ::testing::StartsWith("16 holes: 1 saved ("));
    EXPECT_THAT(lines[0], ::testing::EndsWith("0 already there, 1 failed"));
    EXPECT_EQ(lines[1], "  failed pages: 2 (not found (HTTP 404))");
}

TEST_F(GetTest, AnInterruptStopsAtOnceAndTheNextRunFetchesOnlyWhatWasMissing) {
    site_.AddGallery("55", "resume", 6);
    // Page 4 interrupts the run and never answers: the run must not wait for it.
    site_.pages.Route(site_.PagePath("55", 4), [this](Exchange& exchange) {
        interrupted_ = true;
        exchange.Sleep(60s);
    });
    const auto start = std::chrono::steady_clock::now();
    const GetResult first = Run({"55"});
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
    EXPECT_EQ(first.exitCode, 130);
    EXPECT_THAT(first.error, HasSubstr("3 saved"));
    EXPECT_THAT(first.error, HasSubstr("3 not done (interrupted)"));
    EXPECT_EQ(AllFiles(),
              (std::set<std::string>{"out/Murevo/resume/1.jpg", "out/Murevo/resume/2.jpg",
                                     "out/Murevo/resume/3.jpg"}));

    interrupted_ = false;
    site_.AddGallery("55", "resume", 6);  // page 4 answers again
    const GetResult second = Run({"55"});
    EXPECT_EQ(second.exitCode, 0) << second.error;
    EXPECT_THAT(second.error, HasSubstr("3 saved"));
    EXPECT_THAT(second.error, HasSubstr("3 already there"));
    for (int page = 1; page <= 6; ++page) {
        EXPECT_TRUE(fs::file_size(GalleryFolder("resume") / (std::to_string(page) + ".jpg")) > 0);
    }
    for (int page = 4; page <= 6; ++page) {
        EXPECT_EQ(ReadFile(GalleryFolder("resume") / (std::to_string(page) + ".jpg")),
                  site_.ImageOf("55", page));
    }
    for (const auto& [path, count] : ImageRequestCounts()) {
        EXPECT_EQ(count, 1) << path;
    }
    EXPECT_EQ(ImageRequestCounts().size(), 6u);
    EXPECT_EQ(AllFiles().size(), 6u) << "no temporary file is left";
}

// A handler that answers `failures` times with `failure`, then with `success`,
// noting when each request arrived.
struct Arrivals {
    std::mutex mutex;
    std::vector<std::chrono::steady_clock::time_point> times;
};
test_support::Handler FailingFirst(int failures, Response failure, Response success,
                                   std::shared_ptr<Arrivals> arrivals) {
    return [=](Exchange& exchange) {
        std::size_t count = 0;
        {
            std::lock_guard lock(arrivals->mutex);
            arrivals->times.push_back(std::chrono::steady_clock::now());
            count = arrivals->times.size();
        }
        exchange.Send(static_cast<int>(count) <= failures ? failure : success);
    };
}

struct RetryCase {
    const char* what;
    int failures;  // of the image
    Response failure;
    std::vector<std::string> options;
    int exitCode;
    int imageRequests;
    std::vector<std::chrono::milliseconds> leastPauses;  // between the image requests
    int pageFailures = 0;                                // of the page before it, each a 503

    friend void PrintTo(const RetryCase& c, std::ostream* out) { *out << c.what; }
};

class GetRetryTest : public GetTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(GetRetryTest, AsksAgainWithGrowingPausesOrAsTheSiteSays) {
    const RetryCase& c = GetParam();
    // Page 2: its page is requested on its own, before its image.
    site_.AddGallery("9", "retry", 2);
    const auto arrivals = std::make_shared<Arrivals>();
    site_.images.Route(
        site_.ImagePath("9", 2),
        FailingFirst(c.failures, c.failure,
                     Response(200, site_.ImageOf("9", 2), {"Content-Type: image/jpeg"}), arrivals));
    if (c.pageFailures > 0) {
        const demo::GalleryPage page{.title = "retry",
                                     .countText = "2",
                                     .imageUrl = site_.ImageBase() + site_.ImagePath("9", 2),
                                     .page = 2};
        site_.pages.Route(
            site_.PagePath("9", 2),
            FailingFirst(c.pageFailures, Response(503, "down"),
                         Response(200, demo::GalleryPageHtml(page)), std::make_shared<Arrivals>()));
    }
    std::vector<std::string> arguments = c.options;
    arguments.push_back("9");
    const GetResult result = Run(arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.error;
    std::lock_guard lock(arrivals->mutex);
    const auto& images = arrivals->times;
    ASSERT_EQ(static_cast<int>(images.size()), c.imageRequests) << result.error;
    for (std::size_t i = 0; i + 1 < images.size() && i < c.leastPauses.size(); ++i) {
        EXPECT_GE(images[i + 1] - images[i], c.leastPauses[i]) << i;
    }
    EXPECT_EQ(fs::exists(GalleryFolder("retry") / "2.jpg"), c.exitCode == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GetRetryTest,
    ::testing::Values(
        RetryCase{"fails twice, then answers", 2, Response(500, "busy"), {}, 0, 3, {950ms, 1950ms}},
        RetryCase{"429 with Retry-After",
                  1,
                  Response(429, "slow down", {"Retry-After: 2"}),
                  {},
                  0,
                  2,
                  {1950ms}},
        RetryCase{"503 past the retries", 5, Response(503, "down"), {"--retries", "1"}, 1, 2, {}},
        RetryCase{"no retries", 1, Response(500, "busy"), {"--retries", "0"}, 1, 1, {}},
        // The page's retries are its own: its image still has all of them.
        RetryCase{"page and image each retried",
                  2,
                  Response(503, "down"),
                  {"--retries", "2"},
                  0,
                  3,
                  {},
                  2},
        RetryCase{"page retried, image past its own retries",
                  2,
                  Response(503, "down"),
                  {"--retries", "1"},
                  1,
                  2,
                  {},
                  1}),
    [](const auto& testCase) {
        std::string name = testCase.param.what;
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

TEST_F(GetTest, FilesAreNamedByTheirImageTypeAndAWindowFileCountsAsThere) {
    site_.AddGallery("12", "types", 4);
    site_.SetImage(site_.ImagePath("12", 2), Response(200, SmallPng));
    site_.SetImage(site_.ImagePath("12", 3), Response(200, SmallGif));
    // What the window program saved: every file "N.jpg", whatever it holds.
    fs::create_directories(GalleryFolder("types"));
    std::ofstream(GalleryFolder("types") / "4.jpg", std::ios::binary) << SmallPng;

    const GetResult result = Run({"12"});
    EXPECT_EQ(result.exitCode, 0) << result.error;
    EXPECT_EQ(AllFiles(),
              (std::set<std::string>{"out/Murevo/types/1.jpg", "out/Murevo/types/2.png",
                                     "out/Murevo/types/3.gif", "out/Murevo/types/4.jpg"}));
    EXPECT_EQ(ReadFile(GalleryFolder("types") / "2.png"), SmallPng);
    EXPECT_EQ(site_.ImageRequests().size(), 3u);

    fs::remove_all(Output());
    const GetResult windowNames = Run({"--jpg-names", "12"});
    EXPECT_EQ(windowNames.exitCode, 0) << windowNames.error;
    EXPECT_EQ(AllFiles(),
              (std::set<std::string>{"out/Murevo/types/1.jpg", "out/Murevo/types/2.jpg",
                                     "out/Murevo/types/3.jpg", "out/Murevo/types/4.jpg"}));
}

TEST_F(GetTest, AFileThatIsNoImageIsFetchedAgain) {
    site_.AddGallery("13", "broken", 2);
    fs::create_directories(GalleryFolder("broken"));
    std::ofstream(GalleryFolder("broken") / "1.jpg", std::ios::binary) << "<html>error</html>";
    const GetResult result = Run({"13"});
    EXPECT_EQ(result.exitCode, 0) << result.error;
    EXPECT_EQ(ReadFile(GalleryFolder("broken") / "1.jpg"), site_.ImageOf("13", 1));
}

TEST_F(GetTest, AFileThatCannotBeWrittenStopsTheRunWithThreeAndSaysWhatWasNotTried) {
    site_.AddGallery("14", "blocked", 40);
    site_.AddGallery("15", "next", 1);
    // Images that take a moment, so that the failed write is seen long before the last page.
    for (int page = 3; page <= 40; ++page) {
        site_.images.Route(site_.ImagePath("14", page), [this, page](Exchange& exchange) {
            exchange.Sleep(20ms);
            exchange.Send(Response(200, site_.ImageOf("14", page)));
        });
    }
    // A folder where page 2's file should go: its write fails however the run goes.
    fs::create_directories(GalleryFolder("blocked") / "2.jpg");
    const GetResult result = Run({"14", "15"});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_THAT(result.error, HasSubstr("tavelloq-get: cannot write " +
                                        Utf8Of(GalleryFolder("blocked") / "2.jpg")));
    EXPECT_THAT(result.error, HasSubstr("failed pages: 2 (could not be written)"));
    EXPECT_TRUE(std::regex_search(result.error,
                                  std::regex("not tried \\(pages [0-9]+-40: the run stopped\\)")))
        << result.error;
    EXPECT_THAT(result.error, HasSubstr("all: 1 gallery, "));
    EXPECT_THAT(result.error, HasSubstr("1 gallery not tried\n  not tried: 15\n"));
    EXPECT_EQ(ImageRequestCounts().count(site_.ImagePath("15", 1)), 0u)
        << "the run ends there, the second gallery too";
    EXPECT_EQ(ReadFile(GalleryFolder("blocked") / "1.jpg"), site_.ImageOf("14", 1));

    const GetResult json = Run({"--json", "14", "15"});
    EXPECT_EQ(json.exitCode, 3);
    const std::vector<std::string> events = LinesOf(json.output);
    ASSERT_GE(events.size(), 2u);
    EXPECT_THAT(events[events.size() - 2], HasSubstr("\"stopped\":true,\"not-tried\":["));
    EXPECT_THAT(events.back(), HasSubstr("\"exit\":3,\"stopped\":true,\"not-tried\":[\"15\"]"));
}

TEST_F(GetTest, ProgressOnATerminalIsOneLineRedrawnInPlace) {
    terminal_ = true;
    columns_ = 50;
    site_.AddGallery("21", "一个很长很长的标题，比终端的宽度还要长得多", 3);
    const GetResult result = Run({"21"});
    EXPECT_EQ(result.exitCode, 0);
    const std::vector<std::string> lines = LinesOf(result.error);
    ASSERT_EQ(lines.size(), 2u) << result.error;
    // Each redraw starts with a carriage return and fits the terminal.
    std::vector<std::string> draws;
    std::istringstream in(lines[0]);
    for (std::string draw; std::getline(in, draw, '\r');) {
        if (!draw.empty()) {
            draws.push_back(draw);
        }
    }
    ASSERT_EQ(draws.size(), 4u) << lines[0];
    EXPECT_THAT(draws.back(), HasSubstr("3/3"));
    EXPECT_THAT(lines[1], HasSubstr("3 saved"));
}

TEST_F(GetTest, TwoGalleriesOfOneTitleKeepTheirFilesApart) {
    site_.AddGallery("61", "twins", 2);
    site_.AddGallery("62", "twins", 2);
    for (int run = 0; run < 2; ++run) {
        const GetResult result = Run({"61", "62", "61"});
        EXPECT_EQ(result.exitCode, 0) << result.error;
    }
    EXPECT_EQ(ReadFile(GalleryFolder("twins") / "2.jpg"), site_.ImageOf("61", 2));
    EXPECT_EQ(ReadFile(GalleryFolder("twins (62)") / "2.jpg"), site_.ImageOf("62", 2));
    EXPECT_EQ(site_.ImageRequests().size(), 4u);
}

TEST_F(GetTest, AFolderOfAnotherGalleryOfTheSameTitleIsNeverTakenAsThere) {
    site_.AddGallery("100", "Slow One", 3);
    site_.AddGallery("101", "Slow One", 3);
    site_.AddGallery("102", "Slow One", 2);
    // One gallery a run: each later one finds the folder of the one before.
    for (const std::string code : {"100", "101", "100", "101"}) {
        const GetResult result = Run({code});
        EXPECT_EQ(result.exitCode, 0) << code << ": " << result.error;
    }
    for (int page = 1; page <= 3; ++page) {
        EXPECT_EQ(ReadFile(GalleryFolder("Slow One") / (std::to_string(page) + ".jpg")),
                  site_.ImageOf("100", page));
        EXPECT_EQ(ReadFile(GalleryFolder("Slow One (101)") / (std::to_string(page) + ".jpg")),
                  site_.ImageOf("101", page));
    }
    EXPECT_EQ(site_.ImageRequests().size(), 6u) << "the runs after the first two fetch nothing";

    // A folder the window program filled (no record) is the gallery's own, but
    // not when it holds more pages than the gallery has.
    fs::remove(GalleryFolder("Slow One") / get::GalleryRecordName);
    const GetResult shorter = Run({"102"});
    EXPECT_EQ(shorter.exitCode, 0) << shorter.error;
    EXPECT_EQ(ReadFile(GalleryFolder("Slow One (102)") / "2.jpg"), site_.ImageOf("102", 2));
    const GetResult own = Run({"100"});
    EXPECT_THAT(own.error, HasSubstr("all 3 pages were already there"));
    EXPECT_EQ(site_.ImageRequests().size(), 8u);
}

TEST_F(GetTest, TwoRunsIntoOneFolderFetchEachImageOnce) {
    site_.AddGallery("71", "shared", 6);
    std::mutex mutex;
    std::map<int, int> requests;  // per page
    for (int page = 1; page <= 6; ++page) {
        site_.images.Route(site_.ImagePath("71", page), [&, page](Exchange& exchange) {
            {
                std::lock_guard lock(mutex);
                ++requests[page];
            }
            exchange.Sleep(50ms);
            exchange.Send(Response(200, site_.ImageOf("71", page)));
        });
    }
    GetResult other;
    std::thread second([&] { other = Run({"--json", "71"}); });
    const GetResult first = Run({"--json", "71"});
    second.join();
    EXPECT_EQ(first.exitCode, 0) << first.error;
    EXPECT_EQ(other.exitCode, 0) << other.error;
    std::lock_guard lock(mutex);
    EXPECT_EQ(requests, (std::map<int, int>{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}));
    // The one that came second waited and found every page there.
    EXPECT_THAT(first.output + other.output, HasSubstr("\"event\":\"waiting\""));
    EXPECT_THAT(first.output + other.output, HasSubstr("\"saved\":0,\"skipped\":6"));
}

TEST_F(GetTest, AnImageTheDecoderWarnsAboutIsSavedWithoutAWordOfTheDecoder) {
    site_.AddGallery("72", "warned", 1);
    // Bytes between two markers of the header: the decoder warns, the image decodes.
    std::string image = site_.ImageOf("72", 1);
    image.insert(20, "\x01\x02\x03");
    site_.SetImage(site_.ImagePath("72", 1), Response(200, image));
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"-q", "72"}, {"--json", "--overwrite", "72"}}) {
        ::testing::internal::CaptureStderr();
        const GetResult result = Run(options);
        const std::string stray = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(result.exitCode, 0) << result.error;
        EXPECT_EQ(stray, "");
        EXPECT_EQ(result.error, "");
        EXPECT_EQ(ReadFile(GalleryFolder("warned") / "1.jpg"), image);
    }
}

TEST_F(GetTest, ControlCharactersOfATitleNeverReachTheTerminal) {
    terminal_ = true;
    site_.AddGallery("31", "clear\x1b[2J\x1b]0;owned\x07\rtitle\xC2\x9B", 1);
    const GetResult result = Run({"31"});
    EXPECT_EQ(result.exitCode, 0) << result.error;
    EXPECT_EQ(result.error.find('\x1b'), std::string::npos) << result.error;
    EXPECT_EQ(result.error.find('\x07'), std::string::npos);
    EXPECT_EQ(result.error.find("\xC2\x9B"), std::string::npos);
    EXPECT_THAT(result.error, HasSubstr("31 clear?[2J?]0;owned??title?: 1 saved"));
}

TEST_F(GetTest, HostileTitlesStayInsideTheOutputFolder) {
    const std::vector<std::pair<std::string, std::string>> titles = {
        {"../../escape", "out/Murevo/.._.._escape/1.jpg"},
        {"..", "out/Murevo/_/1.jpg"},
        {"a\\b/c:d", "out/Murevo/a_b_c_d/1.jpg"},
        {"", "out/Murevo/404/1.jpg"},  // no title: the code names the folder
        {std::string("nul\0inside", 10), "out/Murevo/nul_inside/1.jpg"},
    };
    std::set<std::string> expected;
    int code = 401;
    for (const auto& [title, file] : titles) {
        site_.AddGallery(std::to_string(code), title, 1);
        const GetResult result = Run({std::to_string(code)});
        EXPECT_EQ(result.exitCode, 0) << title << ": " << result.error;
        expected.insert(file);
        ++code;
    }
    EXPECT_EQ(AllFiles(), expected);
}

}  // namespace
}  // namespace tavelloq::test
