#include "gallery/safe_folder_name.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/codepage.h"
#include "platform/files.h"

namespace tavelloq {
namespace {

struct NameCase {
    std::string title;
    std::string expected;
};

TEST(SafeFolderName, MakesOneHarmlessName) {
    const NameCase cases[] = {
        {"", ""},  // no folder of its own: the files go to the site folder
        {"Plain title 1", "Plain title 1"},
        {"\xE6\xB5\xB7\xE8\xBE\xB9", "\xE6\xB5\xB7\xE8\xBE\xB9"},  // Chinese stays as it is
        {"../../x", ".._.._x"},
        {"/etc", "_etc"},
        {"a/b", "a_b"},
        {"..\\..\\x", ".._.._x"},
        {"<>:\"|?*", "_______"},
        {std::string("a\0b", 3), "a_b"},
        {"tab\tnew\nline\x7F", "tab_new_line_"},
        {".", "_"},
        {"..", "_"},
        {"...", "_"},
        {"   ", "_"},
        {"name. . ", "name"},
        {" leading stays", " leading stays"},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(SafeFolderName(c.title), c.expected) << "title: " << c.title;
    }
}

TEST(SafeFolderName, ReservedDeviceNamesGetAnUnderscore) {
    const NameCase cases[] = {
        {"CON", "CON_"},
        {"prn", "prn_"},
        {"Aux", "Aux_"},
        {"nul.txt", "nul_.txt"},
        {"NUL.tar.gz", "NUL_.tar.gz"},
        {"COM1", "COM1_"},
        {"com9.jpg", "com9_.jpg"},
        {"LPT1", "LPT1_"},
        {"lpt0", "lpt0_"},
        {"COM\xC2\xB9", "COM\xC2\xB9_"},          // COM¹
        {"lpt\xC2\xB3.jpg", "lpt\xC2\xB3_.jpg"},  // lpt³
        {"CONIN$", "CONIN$_"},
        {"conout$", "conout$_"},
        {"CONOUT$.txt", "CONOUT$_.txt"},
        {"Clock$", "Clock$_"},
        {"CON .txt", "CON _.txt"},
        {"CON.", "CON_"},  // the trailing dot goes first
        {"CON ", "CON_"},
        // Not devices:
        {"CONSOLE", "CONSOLE"},
        {"COM10", "COM10"},
        {"CONIN", "CONIN"},
        {"CONIN$$", "CONIN$$"},
        {"CLOCK", "CLOCK"},
        {"COM\xC2\xB4", "COM\xC2\xB4"},  // COM´: no digit
        {"LPT", "LPT"},
        {"COM", "COM"},
        {"xCON", "xCON"},
        {"my.CON", "my.CON"},
        {"\xE6\xB5\xB7"
         "CON",
         "\xE6\xB5\xB7"
         "CON"},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(SafeFolderName(c.title), c.expected) << "title: " << c.title;
    }
}

// The title as the program has it: cut out of the page (UTF-8) in code page 936,
// where the superscript digits become plain ones, then a file-system name.
TEST(SafeFolderName, DeviceNamesOfAPageTitleGetAnUnderscore) {
    const NameCase cases[] = {
        {"CONIN$", "CONIN$_"},    {"CONOUT$", "CONOUT$_"},  {"CLOCK$", "CLOCK$_"},
        {"COM\xC2\xB9", "COM1_"}, {"COM\xC2\xB2", "COM2_"}, {"LPT\xC2\xB3", "LPT3_"},
    };
    for (const NameCase& c : cases) {
        const Text title = platform::Utf8ToGbk(c.title);
        EXPECT_EQ(SafeFolderName(platform::FileSystemName(title)), c.expected)
            << "title: " << c.title;
    }
}

TEST(SafeFolderName, CutsLongTitlesAtACharacterBoundary) {
    EXPECT_EQ(SafeFolderName(std::string(500, 'a')), std::string(MaxFolderNameBytes, 'a'));

    // 3-byte characters: 200 is not a multiple of 3, so the cut falls back to 198.
    std::string chinese;
    for (int i = 0; i < 100; ++i) {
        chinese += "\xE5\x9B\xBE";
    }
    const std::string name = SafeFolderName(chinese);
    EXPECT_EQ(name.size(), 198u);
    EXPECT_EQ(name, chinese.substr(0, 198));

    // A cut that ends in dots drops them as well.
    EXPECT_EQ(SafeFolderName(std::string(199, 'a') + "...b"), std::string(199, 'a'));

    // A device name's underscore stays within the limit: the end of the name goes instead.
    EXPECT_EQ(SafeFolderName("CON." + std::string(300, 'x')), "CON_." + std::string(195, 'x'));
    EXPECT_EQ(SafeFolderName("nul" + std::string(193, ' ') + ".jpg"),
              "nul" + std::string(193, ' ') + "_.jp");
}

}  // namespace
}  // namespace tavelloq
