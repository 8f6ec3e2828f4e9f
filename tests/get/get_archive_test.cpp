// tavelloq-get's records of what it saved: the archive that later runs skip
// by (--archive) and the info file beside each gallery's images (--write-info).

#include <gmock/gmock.h>

#include "get/gallery_info.h"
#include "tests/get/get_fixture.h"

namespace tavelloq::test {
namespace {

using ::testing::HasSubstr;

// Follows one archive through four runs on the same folders: a first save, a rerun with JSON
// output, a rerun with text output, and a run whose archive cannot be read. The servers' request
// counts, not the messages alone, prove that skipped galleries cost nothing.
TEST_F(GetTest, TheArchiveSkipsEveryGallerySavedWholeWithoutARequest) {
    site_.AddGallery("1", "one", 2);
    site_.AddGallery("2", "two", 3);
    site_.AddGallery("3", "three", 1);
    site_.AddGallery("4", "holes", 2);
    site_.SetImage(site_.ImagePath("4", 2), test_support::Response(404, "gone"));
    const std::string archive = Utf8Of(root_ / "archive.txt");
    // A line that a crash tore off counts for nothing and leaves the next one whole.
    std::ofstream(root_ / "archive.txt", std::ios::binary) << site_.PageBase() + "/item/3.ht";

    // The exit code is 1 because the second image of gallery 4 answers 404. Gallery 3 is still
    // fetched although the torn line begins like its address, so a partial address does not count
    // as a record.
    const GetResult first = Run({"--archive", archive, "1", "2", "3", "4"});
    EXPECT_EQ(first.exitCode, 1) << first.error;
    const std::string base = site_.PageBase() + "/item/";
    EXPECT_EQ(ReadFile(root_ / "archive.txt"),
              base + "3.ht\n" + base + "1.html\n" + base + "2.html\n" + base + "3.html\n")
        << "gallery 4, not saved whole, is not in it";

    // Requests add up over all runs of the test, so the later checks compare against these counts
    // instead of expecting absolute numbers.
    const std::size_t pages = site_.PageRequests().size();
    const std::size_t images = site_.ImageRequests().size();
    const GetResult second = Run({"--archive", archive, "1", "2", "3", "--json", "4"});
    EXPECT_EQ(second.exitCode, 1) << second.error;
    EXPECT_EQ(site_.PageRequests().size(), pages + 2) << "gallery 4's two pages alone";
    // The first image of gallery 4 is on disk from the first run, so only the missing second one
    // is asked for again, and its 404 makes this run end with 1 too.
    EXPECT_EQ(site_.ImageRequests().size(), images + 1);
    EXPECT_THAT(second.output,
                HasSubstr("{\"event\":\"gallery-skipped\",\"input\":\"2\",\"code\":\"2\","
                          "\"reason\":\"in the archive\""));
    EXPECT_THAT(second.output, HasSubstr("\"in-archive\":3"));

    // A run in which every gallery is skipped is a success, unlike the one before it, which still
    // had gallery 4 to try.
    const GetResult text = Run({"--archive", archive, "1", "2"});
    EXPECT_EQ(text.exitCode, 0) << text.error;
    EXPECT_THAT(text.error, HasSubstr("1: skipped (in the archive)"));
    EXPECT_THAT(text.error, HasSubstr("2 galleries in the archive"));

    // An archive that cannot be read is a usage error before any request.
    const GetResult unreadable = Run({"--archive", Utf8Of(root_), "1"});
    // The path given is the temporary folder itself, which exists but cannot be read as a file.
    // The image count below is still that of the second run, so neither this run nor the text run
    // before it fetched an image.
    EXPECT_EQ(unreadable.exitCode, 2);
    EXPECT_THAT(unreadable.error, HasSubstr("cannot read the archive " + Utf8Of(root_)));
    EXPECT_EQ(site_.ImageRequests().size(), images + 1);
}

// Gives each of the three pages a different outcome (a JPEG, a PNG and a 404), then runs again
// once the third image can be had, to see how old and new entries are merged.
TEST_F(GetTest, TheInfoFileNamesTheGalleryAndWhereEachFileCameFrom) {
    site_.AddGallery("12", "described", 3);
    site_.SetImage(site_.ImagePath("12", 2), test_support::Response(200, SmallPng));
    site_.SetImage(site_.ImagePath("12", 3), test_support::Response(404, "gone"));
    const GetResult result = Run({"--write-info", "12"});
    EXPECT_EQ(result.exitCode, 1) << result.error;
    const std::string info =
        ReadFile(GalleryFolder("described") / std::string(get::GalleryInfoName));
    const std::string pages = site_.PageBase() + "/item/";
    const std::string images = site_.ImageBase();
    // The match stops after the first two digits of the year, since the rest of the time changes
    // with every run. The image count is 3 although one of them fails: it counts the pages, not
    // the saved files.
    EXPECT_THAT(info, ::testing::StartsWith(
                          "{\"code\":\"12\",\"title\":\"described\",\"address\":\"" + pages +
                          "12.html\",\"images\":3,\"program\":"
                          "\"tavelloq-get 1.0\",\"time\":\"20"));
    EXPECT_THAT(
        info,
        HasSubstr("{\"page\":1,\"address\":\"" + pages + "12.html\",\"image\":\"" + images +
                  site_.ImagePath("12", 1) + "\",\"file\":\"1.jpg\",\"bytes\":" +
                  std::to_string(site_.ImageOf("12", 1).size()) + ",\"type\":\"image/jpeg\"},\n"));
    // The PNG is saved as 2.png and not under a .jpg name. Its entry must give the size of the
    // bytes served, 74.
    EXPECT_THAT(info, HasSubstr("{\"page\":2,\"address\":\"" + pages + "12_2.html\",\"image\":\"" +
                                images + site_.ImagePath("12", 2) +
                                "\",\"file\":\"2.png\",\"bytes\":74,\"type\":\"image/png\"},\n"));
    // A failed page keeps its place in the list, with a null file and the reason instead of a size
    // and type. As the last entry it has no comma, and the text matched runs on to the end of the
    // array and the object.
    EXPECT_THAT(info, HasSubstr("{\"page\":3,\"address\":\"" + pages + "12_3.html\",\"image\":\"" +
                                images + site_.ImagePath("12", 3) +
                                "\",\"file\":null,\"failed\":\"not found (HTTP 404)\"}\n]}\n"));

    // A later run that finds the pages there keeps what the first one learnt of them.
    site_.AddGallery("12", "described", 3);
    // Adding the gallery again replaces the 404 of the third image, so this run completes the
    // gallery and exits with 0. The entry for page 2 must still say 2.png, the file that the first
    // run left.
    const GetResult again = Run({"--write-info", "12"});
    EXPECT_EQ(again.exitCode, 0) << again.error;
    const std::string updated =
        ReadFile(GalleryFolder("described") / std::string(get::GalleryInfoName));
    EXPECT_THAT(updated,
                HasSubstr("{\"page\":2,\"address\":\"" + pages + "12_2.html\",\"image\":\"" +
                          images + site_.ImagePath("12", 2) + "\",\"file\":\"2.png\""));
    EXPECT_THAT(updated,
                HasSubstr("{\"page\":3,\"address\":\"" + pages + "12_3.html\",\"image\":\"" +
                          images + site_.ImagePath("12", 3) + "\",\"file\":\"3.jpg\""));
}

}  // namespace
}  // namespace tavelloq::test
