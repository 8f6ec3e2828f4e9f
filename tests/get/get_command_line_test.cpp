// tavelloq-get's command line: bad input, the output folder, standard input
// lists, --list, --help and --version.

#include <gmock/gmock.h>

#include <regex>

#include "get/get_options.h"
#include "tests/get/get_fixture.h"

namespace tavelloq::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

struct BadInput {
    std::vector<std::string> arguments;
    std::string message;
};

TEST_F(GetTest, BadInputSaysWhatIsWrongExitsWithTwoAndWritesNothing) {
    site_.AddGallery("3186", "ok", 1);
    const std::vector<BadInput> cases = {
        {{}, "no gallery given"},
        {{"--frobnicate", "3186"}, "unknown option \"--frobnicate\""},
        {{"-x", "3186"}, "unknown option \"-x\""},
        {{"--retries", "many", "3186"}, "--retries takes a whole number"},
        {{"--pace", "-1", "3186"}, "--pace takes seconds"},
        {{"--pace"}, "--pace needs a value"},
        {{"--json=yes", "3186"}, "--json takes no value"},
        {{"--pa", "1", "3186"}, "option \"--pa\" is ambiguous (--pace, --page-base)"},
        {{"--page-base", "ftp://example.com", "3186"}, "is not an http:// or https:// address"},
        {{"--image-base", "http://example.com/images", "3186"}, "without a path"},
        {{"--page-base", "http://", "3186"}, "names no host"},
        {{"abc"}, "abc: not a gallery code or a page address of " + site_.PageBase()},
        {{"http://elsewhere.example/item/3186.html"}, "not a gallery code or a page address"},
        {{"-"}, "no gallery given (standard input held none)"},
        {{"-i"}, "-i needs a value"},
        {{"--input-file", "no-such-list", "3186"}, "cannot read the input file no-such-list"},
        {{"--range", "10-3", "3186"}, "--range takes pages such as 3-10"},
        {{"--range", "0", "3186"}, "--range takes pages"},
        {{"--range=-", "3186"}, "--range takes pages"},
        {{"--limit-rate", "5q", "3186"}, "--limit-rate takes bytes per second"},
        {{"--timeout", "0", "3186"}, "--timeout takes seconds above 0"},
        {{"--proxy", "socks5://127.0.0.1:1080", "3186"}, "is not an http:// proxy"},
        {{"--proxy", "http://user:secret@127.0.0.1:3128", "3186"}, "no user, password or path"},
        {{"--proxy", "127.0.0.1:99999", "3186"}, "has no port from 1 to 65535"},
        {{"--user-agent", "a\r\nX-Injected: 1", "3186"}, "--user-agent must be one line"},
    };
    for (const BadInput& c : cases) {
        const GetResult result = Run(c.arguments);
        EXPECT_EQ(result.exitCode, 2) << c.message;
        EXPECT_THAT(result.error, HasSubstr(c.message));
        EXPECT_THAT(result.error, StartsWith("tavelloq-get: ")) << c.message;
        EXPECT_EQ(result.output, "") << c.message;
    }
    EXPECT_EQ(AllFiles(), std::set<std::string>{});
    EXPECT_FALSE(fs::exists(Output()));
    EXPECT_EQ(site_.ImageRequests().size(), 0u);
}

TEST_F(GetTest, AGalleryThatDoesNotLoadIsNamedAndTheOthersAreStillSaved) {
    site_.AddGallery("1", "first", 1);
    site_.AddGallery("3", "third", 1);
    const GetResult result = Run({"1", "2", "3"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_THAT(result.error, HasSubstr("tavelloq-get: 2: gallery 2 not found (HTTP 404)"));
    EXPECT_THAT(result.error, HasSubstr("all: 2 galleries, 2 saved, 0 already there, 0 failed, "
                                        "1 gallery not loaded"));
    EXPECT_EQ(AllFiles(),
              (std::set<std::string>{"out/Murevo/first/1.jpg", "out/Murevo/third/1.jpg"}));
}

TEST_F(GetTest, AnOutputFolderThatCannotBeMadeEndsTheRunBeforeAnyImage) {
    site_.AddGallery("3186", "ok", 2);
    const std::string file = Utf8Of(root_ / "a-file");
    std::ofstream(root_ / "a-file") << "not a folder";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {file, "cannot use the output folder " + file + ": it is a file, not a folder"},
        {Utf8Of(root_ / "a-file" / "below" / "deeper"),
         "cannot create the output folder " + Utf8Of(root_ / "a-file" / "below" / "deeper") + ": " +
             file + " is a file, not a folder"},
    };
    for (const auto& [output, message] : cases) {
        const GetResult result = RunExactly({"-o", output, "--pace", "0", "3186"});
        EXPECT_EQ(result.exitCode, 2) << output;
        EXPECT_THAT(result.error, HasSubstr(message));
        EXPECT_THAT(result.error, HasSubstr("not tried: 3186"));
    }
    EXPECT_EQ(AllFiles(), std::set<std::string>{"a-file"});
    EXPECT_EQ(site_.ImageRequests().size(), 0u);

    // Missing folders above it are made, as "mkdir -p" makes them.
    const GetResult made = RunExactly({"-o", Utf8Of(root_ / "no" / "such"), "--pace", "0", "3186"});
    EXPECT_EQ(made.exitCode, 0) << made.error;
    EXPECT_EQ(ReadFile(root_ / "no" / "such" / "Murevo" / "ok" / "2.jpg"),
              site_.ImageOf("3186", 2));
}

TEST_F(GetTest, ListPrintsTitleCountAndPagesOfEachGalleryFromStandardInput) {
    site_.AddGallery("3186", "夏天的海", 3);
    site_.AddGallery("42", "山间小径", 2);
    const GetResult result =
        Run({"--list", "-"}, "  3186  \n\n# a comment\n" + site_.PageBase() + "/item/42.html\r\n");
    EXPECT_EQ(result.exitCode, 0) << result.error;
    const std::string base = site_.PageBase() + "/item/";
    EXPECT_EQ(result.output, "title: 夏天的海\nimages: 3\n" + base + "3186.html\n" + base +
                                 "3186_2.html\n" + base + "3186_3.html\n" +
                                 "title: 山间小径\nimages: 2\n" + base + "42.html\n" + base +
                                 "42_2.html\n");
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(site_.ImageRequests().size(), 0u);
    EXPECT_FALSE(fs::exists(Output())) << "--list writes nothing";

    const GetResult json = Run({"--list", "--json", "42", "42"});
    // Every event says when it happened, in UTC to the millisecond.
    EXPECT_TRUE(std::regex_search(
        json.output, std::regex("\"time\":\"20[0-9]{2}-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:"
                                "[0-6][0-9]\\.[0-9]{3}Z\"\\}\n")))
        << json.output;
    EXPECT_EQ(std::regex_replace(json.output, std::regex(",\"time\":\"[^\"]*\""), ""),
              "{\"event\":\"gallery\",\"input\":\"42\",\"code\":\"42\",\"title\":"
              "\"山间小径\",\"images\":2,\"addresses\":[\"" +
                  base + "42.html\",\"" + base +
                  "42_2.html\"]}\n"
                  "{\"event\":\"gallery-skipped\",\"input\":\"42\",\"code\":\"42\","
                  "\"reason\":\"given more than once\"}\n"
                  "{\"event\":\"total\",\"galleries\":1,\"not-loaded\":0,\"saved\":0,"
                  "\"skipped\":0,\"failed\":0,\"interrupted\":false,\"exit\":0,"
                  "\"stopped\":false,\"not-tried\":[],\"in-archive\":0}\n");
}

TEST_F(GetTest, AnotherSiteIsGivenByItsHostsWithoutARebuild) {
    GallerySite other;
    other.AddGallery("5", "elsewhere", 2);
    const GetResult result = Run({"--page-base", other.PageBase() + "/", "--image-base",
                                  other.ImageBase(), other.PageBase() + "/item/5.html"});
    EXPECT_EQ(result.exitCode, 0) << result.error;
    EXPECT_EQ(ReadFile(GalleryFolder("elsewhere") / "2.jpg"), other.ImageOf("5", 2));
    EXPECT_EQ(site_.PageRequests().size(), 0u);
}

TEST_F(GetTest, HelpAndVersion) {
    const GetResult help = RunExactly({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_THAT(help.output, StartsWith("Usage: tavelloq-get [OPTIONS] GALLERY..."));
    EXPECT_THAT(help.output, HasSubstr("(default: " + site_.PageBase() + ")"));
    EXPECT_THAT(help.output, HasSubstr("\nExamples:\n  tavelloq-get "));
    const GetResult version = RunExactly({"-V"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, "tavelloq-get 1.0\n");
}

TEST_F(GetTest, MessagesAreInTheUsersLanguageButOptionNamesAndJsonAreNot) {
    struct LanguageCase {
        get::Language language;
        std::vector<std::string> arguments;
        std::string error;
    };
    const std::vector<LanguageCase> cases = {
        {get::Language::English,
         {"--frob", "1"},
         "tavelloq-get: unknown option \"--frob\"\nTry \"tavelloq-get --help\" for more "
         "information.\n"},
        {get::Language::Chinese,
         {"--frob", "1"},
         "tavelloq-get: 未知选项 \"--frob\"\n运行 \"tavelloq-get --help\" 查看更多信息。\n"},
        {get::Language::Chinese,
         {"--retries", "x", "1"},
         "tavelloq-get: --retries 接受 0 到 100 的整数，而不是 \"x\"\n"},
        {get::Language::Chinese,
         {"--page-base", "ftp://a", "1"},
         "tavelloq-get: --page-base \"ftp://a\" 不是 http:// 或 https:// 地址\n"},
    };
    for (const LanguageCase& c : cases) {
        language_ = c.language;
        const GetResult result = RunExactly(c.arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_THAT(result.error, StartsWith(c.error));
    }
    const GetResult help = RunExactly({"--help"});
    EXPECT_THAT(help.output, StartsWith("用法：tavelloq-get [选项] 图集...\n"));
    EXPECT_THAT(help.output, HasSubstr("  -o, --output DIR "));
    EXPECT_THAT(help.output, HasSubstr("（默认：" + site_.PageBase() + "）"));

    site_.AddGallery("42", "山间小径", 1);
    const GetResult saved = Run({"42"});
    EXPECT_EQ(saved.exitCode, 0);
    EXPECT_THAT(saved.error, HasSubstr("42 第 1/1 页：已保存 "));
    EXPECT_THAT(saved.error, HasSubstr("42 山间小径：已保存 1（"));
    const GetResult json = Run({"--list", "--json", "42"});
    EXPECT_THAT(json.output, StartsWith("{\"event\":\"gallery\",\"input\":\"42\""));
}

TEST(GetOptionsTest, LongAndShortFormsAreRead) {
    const get::ParsedArguments parsed = get::ParseGetArguments(
        {"-qo", "dir", "--retr=5", "--pace", "0.5", "--jpg", "--", "-7", "8"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_TRUE(parsed.options.quiet);
    EXPECT_EQ(parsed.options.outputFolder, "dir");
    EXPECT_EQ(parsed.options.retries, 5);
    EXPECT_DOUBLE_EQ(parsed.options.paceSeconds, 0.5);
    EXPECT_TRUE(parsed.options.jpgNames);
    EXPECT_EQ(parsed.options.galleries, (std::vector<std::string>{"-7", "8"}));
}

TEST(GetOptionsTest, TheValuesOfTheBatchOptionsAreRead) {
    const get::ParsedArguments parsed = get::ParseGetArguments(
        {"1", "-i", "a.txt", "--input-file=-", "--range", "-10", "--limit-rate", "1.5M",
         "--timeout", "2.5", "--proxy", "http://proxy.example:3128/", "--user-agent", "Agent/1 (x)",
         "--no-config", "2"});
    ASSERT_EQ(parsed.error, "");
    const get::GetOptions& options = parsed.options;
    EXPECT_EQ(options.galleries, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(options.inputFiles, (std::vector<std::string>{"a.txt", "-"}));
    EXPECT_EQ(options.range.first, 1);
    EXPECT_EQ(options.range.last, 10);
    EXPECT_EQ(options.limitRate, 1536u * 1024);
    EXPECT_EQ(options.timeoutSeconds, 2.5);
    EXPECT_EQ(options.proxy, "proxy.example:3128");
    EXPECT_EQ(options.userAgent, "Agent/1 (x)");
    EXPECT_TRUE(options.noConfig);

    struct RangeCase {
        std::string text;
        int first;
        std::optional<int> last;
    };
    for (const RangeCase& c : std::vector<RangeCase>{
             {"3-10", 3, 10}, {"3-", 3, std::nullopt}, {"5", 5, 5}, {"7-7", 7, 7}}) {
        const get::ParsedArguments range = get::ParseGetArguments({"--range", c.text, "1"});
        ASSERT_EQ(range.error, "") << c.text;
        EXPECT_EQ(range.options.range.first, c.first) << c.text;
        EXPECT_EQ(range.options.range.last, c.last) << c.text;
    }
    EXPECT_EQ(get::ParseGetArguments({"--proxy", "", "1"}).options.proxy, "");
    EXPECT_EQ(get::ParseGetArguments({"--proxy", "[::1]", "1"}).options.proxy, "[::1]:1080");
    EXPECT_EQ(get::ParseGetArguments({"--limit-rate", "200k", "1"}).options.limitRate, 204800u);
    EXPECT_EQ(get::ParseGetArguments({"-i", "list"}).error, "") << "a list is a gallery source";
}

}  // namespace
}  // namespace tavelloq::test
