// tavelloq-get's options for batches: lists of galleries, proxies, page ranges,
// the time-out, the rate limit, the user agent and the defaults file.

#include <gmock/gmock.h>

#include <chrono>
#include <fstream>

#include "get/gallery_folder.h"
#include "tests/get/get_fixture.h"
#include "tests/support/known_difference.h"
#include "tools/demo-site/gallery_page.h"

namespace tavelloq::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Binary mode keeps line ends exactly as given, so a test can mix "\r\n" and "\n" on every system.
// The temporary stream closes at the end of the statement, so the file is complete before the next
// run reads it, and earlier content is replaced.
void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The titles of a --list output, in order.
std::vector<std::string> ListedTitles(const std::string& output) {
    std::vector<std::string> titles;
    // The label "title: " is 7 bytes long, hence the 7 in both arguments. For "title: gallery 42"
    // at offset 0 the line break is at 17, so 17 - 0 - 7 = 10 bytes are taken: "gallery 42". On a
    // last line without a break the length becomes huge and substr stops at the end of the text.
    for (std::size_t at = output.find("title: "); at != std::string::npos;
         at = output.find("title: ", at + 1)) {
        titles.push_back(output.substr(at + 7, output.find('\n', at) - at - 7));
    }
    return titles;
}

TEST_F(GetTest, GalleriesComeFromTheArgumentsThenEachInputFileInOrder) {
    for (const std::string code : {"3186", "42", "7", "5"}) {
        site_.AddGallery(code, "gallery " + code, 1);
    }
    // The list mixes what a reader of it must cope with: a comment, an empty line, a code with
    // spaces around it and a carriage return, and a full page address instead of a code.
    WriteText(root_ / "list.txt",
              "# wanted\n\n   42  \r\n" + site_.PageBase() + "/item/7.html\n# done\n");
    // The file name "-" stands for standard input, which is the second argument here. The code on
    // the command line comes first in the result, and the two input options follow in the order
    // given.
    const GetResult result =
        Run({"--list", "3186", "-i", Utf8Of(root_ / "list.txt"), "--input-file", "-"}, "5\n#\n");
    EXPECT_EQ(result.exitCode, 0) << result.error;
    EXPECT_EQ(ListedTitles(result.output),
              (std::vector<std::string>{"gallery 3186", "gallery 42", "gallery 7", "gallery 5"}));
}

TEST_F(GetTest, ARangeSavesOnlyItsPagesOfEachGallery) {
    struct RangeCase {
        std::string range;
        std::set<std::string> files;
    };
    // Both ends of a range are included, and an open end runs to the first or last page. With 4
    // pages, "3-99" stops at 4, and "9-" selects nothing yet still ends with 0.
    const std::vector<RangeCase> cases = {
        {"2-3", {"2.jpg", "3.jpg"}},  {"3-", {"3.jpg", "4.jpg"}},
        {"-2", {"1.jpg", "2.jpg"}},   {"4", {"4.jpg"}},
        {"3-99", {"3.jpg", "4.jpg"}}, {"9-", {}},
    };
    site_.AddGallery("8", "ranged", 4);
    for (const RangeCase& c : cases) {
        // Without this, files saved for the range before would be counted for this one.
        fs::remove_all(Output());
        const std::size_t imagesBefore = site_.ImageRequests().size();
        const GetResult result = Run({"--range", c.range, "8"});
        EXPECT_EQ(result.exitCode, 0) << c.range << ": " << result.error;
        std::set<std::string> files;
        // The iterator throws if the folder does not exist, so the "9-" case also relies on the
        // gallery's folder being made when no image is saved into it.
        for (const auto& entry : fs::directory_iterator(GalleryFolder("ranged"))) {
            const fs::path name = entry.path().filename();
            // The program's own record and lock files lie beside the images and are no part of the
            // expected set.
            if (name != get::GalleryRecordName && name != get::GalleryLockName) {
                files.insert(Utf8Of(name));
            }
        }
        EXPECT_EQ(files, c.files) << c.range;
        // Pages outside the range must not merely be left unsaved: their images must not be
        // requested at all.
        EXPECT_EQ(site_.ImageRequests().size() - imagesBefore, c.files.size()) << c.range;
    }
}

TEST_F(GetTest, ARequestGivesUpAtTheTimeoutGiven) {
    site_.AddGallery("9", "slow", 3);
    // Both stall far longer than the time-out, and than the requests' own limits
    // of silence, so that only --timeout can end them this early.
    site_.pages.Route(site_.PagePath("9", 2), test_support::StallFor(60s));
    site_.images.Route(site_.ImagePath("9", 3), test_support::StallFor(60s));
    const auto start = Clock::now();
    // No retries are allowed, as each would add another time-out to the time measured below.
    const GetResult result = Run({"--timeout", "1", "--retries", "0", "9"});
    const auto took = Clock::now() - start;
    EXPECT_EQ(result.exitCode, 1) << result.error;
    // The bound leaves ample room for a slow machine but is far below the 60 s of a single stall,
    // so waiting out either one would fail the test.
    EXPECT_LT(took, 12s);
    EXPECT_EQ(AllFiles(), std::set<std::string>{"out/Murevo/slow/1.jpg"});
}

TEST_F(GetTest, TheRateLimitSpacesTheRequestsByTheirBytes) {
    site_.AddGallery("4", "limited", 3);
    // Only image bytes are counted here. The bytes of the pages can only make the run longer, so
    // the lower bound holds without them.
    const std::size_t imageBytes = site_.ImageOf("4", 1).size() + site_.ImageOf("4", 2).size();
    // The first two pages and images must take at least 1.5 s at this rate.
    const std::size_t rate = imageBytes * 2 / 3;
    // With 3000 image bytes, for example, the rate is 2000 bytes a second, and 3000 / 2000 gives
    // the 1.5 s. Rounding down in the division only lowers the rate and so lengthens the wait.
    const auto start = Clock::now();
    const GetResult result = Run({"--limit-rate", std::to_string(rate), "4"});
    const auto took = Clock::now() - start;
    EXPECT_EQ(result.exitCode, 0) << result.error;
    // The bound is 100 ms below the computed time, to allow for timer inaccuracy. The third image
    // is left out of the sum because no request follows it that would have to wait.
    EXPECT_GE(took, 1400ms);
    EXPECT_EQ(site_.ImageRequests().size(), 3u);
}

TEST_F(GetTest, TheUserAgentReplacesTheAgentOfBothRequestKinds) {
    struct AgentCase {
        std::vector<std::string> arguments;
        std::string pageAgent;  // a part of the agent the page host sees
        std::string imageAgent;
    };
    const std::vector<AgentCase> cases = {
        {{},
         "Mozilla/5.var",
         "Mozilla/5.0 (Windows NT 6.1; WOW64; Trident/7.0; rv:11.0) like Gecko"},
        {{"--user-agent", "Archiver/2.0 (batch)"}, "Archiver/2.0 (batch)", "Archiver/2.0 (batch)"},
    };
    site_.AddGallery("6", "agents", 2);
    for (const AgentCase& c : cases) {
        // Each case must see its own requests alone, or the agents of the case before would be
        // checked again.
        site_.pages.ClearRequests();
        site_.images.ClearRequests();
        std::vector<std::string> arguments = c.arguments;
        // The second case finds the images of the first on disk. Without --overwrite it would not
        // request them, and the count of 2 image requests would fail.
        arguments.insert(arguments.end(), {"--overwrite", "6"});
        const GetResult result = Run(arguments);
        EXPECT_EQ(result.exitCode, 0) << result.error;
        ASSERT_EQ(site_.pages.RequestCount(), 2u);
        ASSERT_EQ(site_.images.RequestCount(), 2u);
        for (const auto& request : site_.pages.Requests()) {
            // The page agent has more text around the part compared, so this looks for a
            // substring, while the image agent must match in full. A request without the header
            // gives an empty string and fails both checks.
            EXPECT_THAT(request.Header("User-Agent").value_or(""), HasSubstr(c.pageAgent));
        }
        for (const auto& request : site_.images.Requests()) {
            EXPECT_EQ(request.Header("User-Agent").value_or(""), c.imageAgent);
        }
    }
}

// A recording proxy on loopback that stands in for the site: it answers the
// absolute-form requests for a gallery of `site` as the site would (the same
// pages and images), so that every request that reaches it is counted there
// and nowhere else.
void AnswerAsProxyFor(const GallerySite& site, const std::string& code, const std::string& title,
                      int pageCount, test_support::LoopbackServer* proxy) {
    for (int page = 1; page <= pageCount; ++page) {
        // The page names the image on the site's own host, not on the proxy. An image request
        // therefore reaches the proxy only if the program sends it there, which is what the test
        // wants to learn.
        const demo::GalleryPage html{
            .title = title,
            .countText = std::to_string(pageCount),
            .imageUrl = site.ImageBase() + site.ImagePath(code, page),
            .page = page,
        };
        proxy->Route(site.PagePath(code, page),
                     test_support::Reply(200, demo::GalleryPageHtml(html),
                                         {"Content-Type: text/html; charset=utf-8"}));
        proxy->Route(site.ImagePath(code, page), test_support::Reply(200, site.ImageOf(code, page),
                                                                     {"Content-Type: image/jpeg"}));
    }
}

TEST_F(GetTest, RequestsGoThroughTheProxyOfTheEnvironmentOrOfTheOptionUnlessExempt) {
    site_.AddGallery("3", "proxied", 2);
    test_support::LoopbackServer proxy;
    AnswerAsProxyFor(site_, "3", "proxied", 2, &proxy);
    const std::string viaProxy = proxy.Origin();
    // The cases settle which setting wins. An exemption may be an exact address, a network or "*",
    // and one for another address has no effect. A proxy for https does not touch these plain http
    // requests. The option beats the environment both ways: an empty value turns the proxy off,
    // and a given one is used even for an exempt host.
    struct ProxyCase {
        std::map<std::string, std::string> environment;
        std::vector<std::string> arguments;
        bool throughProxy;
    };
    // The cases through the proxy come first: one process of the program never
    // changes its proxy, and Wine's WinINet would take a connection it keeps
    // from a direct request for a later request through the proxy.
    const std::vector<ProxyCase> cases = {
        {{{"http_proxy", viaProxy}}, {}, true},
        {{{"http_proxy", proxy.HostPort()}}, {}, true},
        {{{"ALL_PROXY", viaProxy}}, {}, true},
        {{}, {"--proxy", viaProxy}, true},
        {{{"http_proxy", viaProxy}, {"no_proxy", "127.0.0.2,example.com"}}, {}, true},
        {{}, {}, false},
        {{{"http_proxy", viaProxy}, {"no_proxy", "127.0.0.1"}}, {}, false},
        {{{"http_proxy", viaProxy}, {"NO_PROXY", "localhost, 127.0.0.0/8"}}, {}, false},
        {{{"http_proxy", viaProxy}, {"no_proxy", "*"}}, {}, false},
        {{{"https_proxy", viaProxy}}, {}, false},
        {{{"http_proxy", viaProxy}}, {"--proxy", ""}, false},
        {{{"no_proxy", "127.0.0.1"}}, {"--proxy", viaProxy}, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const ProxyCase& c = cases[i];
        // The whole map is replaced, so no variable of an earlier case is left over to decide this
        // one.
        environment_ = c.environment;
        proxy.ClearRequests();
        // The site's counts go on over all cases and are compared by difference, while the proxy's
        // are cleared for each case.
        const std::size_t pagesBefore = site_.PageRequests().size();
        const std::size_t imagesBefore = site_.ImageRequests().size();
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--overwrite", "3"});
        const GetResult result = Run(arguments);
        EXPECT_EQ(result.exitCode, 0) << "case " << i << ": " << result.error;
        const std::size_t pagesDirect = site_.PageRequests().size() - pagesBefore;
        const std::size_t imagesDirect = site_.ImageRequests().size() - imagesBefore;
        std::size_t pagesProxied = 0;
        std::size_t imagesProxied = 0;
        for (const auto& request : proxy.Requests()) {
            // A proxy is sent the full address of the target, not just its path, so the scheme and
            // host at the start show that the program knew it was talking to a proxy.
            EXPECT_THAT(request.target, StartsWith("http://127.0.0.1:")) << "case " << i;
            // Images are told from pages by the start of their path, so the two kinds can be
            // checked apart.
            ++(request.Path().starts_with("/img/") ? imagesProxied : pagesProxied);
        }
        EXPECT_EQ(imagesProxied, c.throughProxy ? 2u : 0u) << "case " << i;
        // Both sides are counted: a request that went to the proxy and to the site as well would
        // otherwise go unnoticed.
        EXPECT_EQ(imagesDirect, c.throughProxy ? 0u : 2u) << "case " << i;
        if (c.throughProxy) {
            // Only the page counts are subject to the difference named here. The image counts
            // above must hold on every system.
            KNOWN_WINE_DIFFERENCE("Wine's request object ignores SetProxy", {
                EXPECT_EQ(pagesProxied, 2u) << "case " << i;
                EXPECT_EQ(pagesDirect, 0u) << "case " << i;
            });
        } else {
            EXPECT_EQ(pagesProxied, 0u) << "case " << i;
            EXPECT_EQ(pagesDirect, 2u) << "case " << i;
        }
    }

    // A proxy of a kind that the program does not take is a usage error, and the message names the
    // variable it came from. It is not passed over in favour of a direct connection.
    environment_ = {{"http_proxy", "socks5://127.0.0.1:1080"}};
    const GetResult refused = Run({"3"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_THAT(refused.error, HasSubstr("the proxy \"socks5://127.0.0.1:1080\" of http_proxy"));
}

TEST_F(GetTest, TheDefaultsFileGivesOptionsThatTheCommandLineOverrides) {
    site_.AddGallery("2", "defaults", 3);
    // The file shows each accepted form: a value after a space, a value after "=", an option
    // without a value, indentation, and comment and empty lines.
    WriteText(DefaultsFile(), "# every run\n--range 2-\n\n   --retries=0   \n--jpg-names\n");
    EXPECT_EQ(Run({"2"}).exitCode, 0);
    EXPECT_EQ(AllFiles(), (std::set<std::string>{"get.conf", "out/Murevo/defaults/2.jpg",
                                                 "out/Murevo/defaults/3.jpg"}));
    // The range on the command line replaces the one in the file. If the two were combined, page 1
    // would lie outside "2-" and nothing would be saved.
    EXPECT_EQ(Run({"--range", "1", "2"}).exitCode, 0);
    EXPECT_TRUE(fs::exists(GalleryFolder("defaults") / "1.jpg"));
    // Two images came from the first run and one from the second, so this is also the base for the
    // final count.
    EXPECT_EQ(site_.ImageRequests().size(), 3u);

    struct BadLine {
        std::string text;
        std::string message;
    };
    const std::vector<BadLine> cases = {
        {"--frobnicate\n", ":1: unknown option \"--frobnicate\""},
        {"# fine\n--retries many\n", ":2: --retries takes a whole number"},
        {"retries=5\n", ":1: not a long option (such as --retries 5): \"retries=5\""},
        {"--json yes\n", ":1: --json takes no value"},
        {"--pace\n", ":1: --pace needs a value"},
    };
    for (const BadLine& c : cases) {
        WriteText(DefaultsFile(), c.text);
        const GetResult result = Run({"--overwrite", "2"});
        EXPECT_EQ(result.exitCode, 2) << c.text;
        EXPECT_THAT(result.error, HasSubstr("tavelloq-get: " + Utf8Of(DefaultsFile()) + c.message));
        // The same bad file must do no harm once --no-config is given. The range keeps each of
        // these runs to one image, since the file no longer limits anything.
        const GetResult ignored = Run({"--no-config", "--overwrite", "--range", "1", "2"});
        EXPECT_EQ(ignored.exitCode, 0) << c.text << ": " << ignored.error;
    }
    // With 5 cases the total is 3 + 5 = 8: one image for each run without the file, and none for
    // the runs that the bad line stopped.
    EXPECT_EQ(site_.ImageRequests().size(), 3u + cases.size());
}

}  // namespace
}  // namespace tavelloq::test
