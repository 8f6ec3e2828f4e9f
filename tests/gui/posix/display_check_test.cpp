/*
 * Checks the line that `MissingDisplay` gives when no usable display is found, and the empty
 * string it gives when the program may start. The first test feeds it combinations of three
 * environment variables, the second a command line while all three are unset. Both pin the
 * variables with `ScopedVariable` before asking, so the display of the session running the tests
 * does not decide the outcome.
 */
#include "platform/gui/display_check.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "tests/support/scoped_variable.h"

namespace tavelloq::platform::gui {
namespace {

using test_support::ScopedVariable;

// An empty platform counts as unset. In a list such as "xcb;offscreen" one entry that needs no
// display is enough, while "wayland;xcb" with a dead server is refused.
TEST(MissingDisplay, RefusesOnlyWhenTheChosenPlatformHasNoDisplay) {
    constexpr char NoServer[] = ":1729";  // no X server listens there
    const struct {
        // `nullopt` removes the variable, which differs from setting it to an empty string; the
        // first and last rows cover both.
        std::optional<std::string> platform, display, wayland;
        const char* refusal;  // nullptr: not refused; else a part of the line
    } cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, "DISPLAY is not set"},
        {std::nullopt, NoServer, std::nullopt, "DISPLAY=:1729"},
        {std::nullopt, std::nullopt, "wayland-0", nullptr},
        {"xcb", std::nullopt, std::nullopt, "DISPLAY is not set"},
        {"xcb", NoServer, std::nullopt, "cannot connect to DISPLAY=:1729"},
        {"wayland", std::nullopt, std::nullopt, "DISPLAY is not set"},
        {"offscreen", std::nullopt, std::nullopt, nullptr},
        {"minimal", std::nullopt, std::nullopt, nullptr},
        {"vnc:size=800x600", std::nullopt, std::nullopt, nullptr},
        {"xcb;offscreen", std::nullopt, std::nullopt, nullptr},
        {"wayland;xcb", NoServer, std::nullopt, "DISPLAY=:1729"},
        {"", std::nullopt, std::nullopt, "DISPLAY is not set"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("QT_QPA_PLATFORM=" + c.platform.value_or("(unset)") +
                     " DISPLAY=" + c.display.value_or("(unset)") +
                     " WAYLAND_DISPLAY=" + c.wayland.value_or("(unset)"));
        const ScopedVariable platform("QT_QPA_PLATFORM", c.platform);
        const ScopedVariable display("DISPLAY", c.display);
        const ScopedVariable wayland("WAYLAND_DISPLAY", c.wayland);
        const std::string missing = MissingDisplay();
        if (c.refusal == nullptr) {
            EXPECT_EQ(missing, "");
        } else {
            EXPECT_NE(missing.find(c.refusal), std::string::npos) << missing;
            // Every refusal must also name `xvfb-run` as a way out and stay on one line.
            EXPECT_NE(missing.find("xvfb-run"), std::string::npos) << missing;
            EXPECT_EQ(missing.find('\n'), std::string::npos) << missing;
        }
    }
}

TEST(MissingDisplay, TheCommandLineChoosesBeforeTheEnvironment) {
    // With all three unset the answer would be a refusal, as in the table's first row, so an empty
    // answer below can only come from the arguments.
    const ScopedVariable platform("QT_QPA_PLATFORM", std::nullopt);
    const ScopedVariable display("DISPLAY", std::nullopt);
    const ScopedVariable wayland("WAYLAND_DISPLAY", std::nullopt);
    char program[] = "tavelloq";
    char platformOption[] = "-platform";
    char offscreen[] = "offscreen";
    char displayOption[] = "--display";
    char noServer[] = ":1729";
    // The count passed along is 3: the closing null is not an argument.
    char* offscreenArguments[] = {program, platformOption, offscreen, nullptr};
    EXPECT_EQ(MissingDisplay(3, offscreenArguments), "");
    char* displayArguments[] = {program, displayOption, noServer, nullptr};
    EXPECT_NE(MissingDisplay(3, displayArguments).find("DISPLAY=:1729"), std::string::npos);
    // An option in last place has no value to take, so the environment decides again and the
    // missing DISPLAY is reported.
    char* lastWithoutValue[] = {program, platformOption, nullptr};
    EXPECT_NE(MissingDisplay(2, lastWithoutValue).find("DISPLAY is not set"), std::string::npos);
}

}  // namespace
}  // namespace tavelloq::platform::gui
