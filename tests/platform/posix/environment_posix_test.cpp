/*
 * Checks how environment variables decide the settings folder and whether the user's language
 * counts as Chinese. The tests hold ScopedVariable objects in the block around the call, because
 * the functions read the process-wide environment and take no arguments.
 */
#include <stdlib.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/environment.h"
#include "tests/support/scoped_variable.h"

namespace tavelloq::platform {
namespace {

using test_support::ScopedVariable;

TEST(PosixEnvironment, TheSettingsFolderFollowsTheXdgRules) {
    ScopedVariable home("HOME", "/home/user");
    {
        ScopedVariable config("XDG_CONFIG_HOME", "/etc/user-config");
        EXPECT_EQ(UserConfigFolder(), "/etc/user-config/tavelloq");
    }
    // Unset, empty and relative values are all treated alike: the folder falls back to .config
    // under HOME.
    for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/config"}) {
        ScopedVariable config("XDG_CONFIG_HOME", ignored);
        EXPECT_EQ(UserConfigFolder(), "/home/user/.config/tavelloq")
            << (ignored ? ignored : "unset");
    }
}

TEST(PosixEnvironment, TheLanguageIsTheFirstOfTheLocaleVariablesThatIsSet) {
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        bool chinese;
    };
    // The first variable that is set and not empty decides alone, in the order LC_ALL,
    // LC_MESSAGES, LANG. So "C" in LC_ALL gives false despite two Chinese values after it, while
    // two empty strings let "zh_CN.GBK" in LANG give true.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, false},
        {nullptr, nullptr, "zh_CN.UTF-8", true},
        {nullptr, nullptr, "zh_TW", true},
        {nullptr, nullptr, "en_US.UTF-8", false},
        {nullptr, "zh_CN.UTF-8", "en_US.UTF-8", true},
        {"C", "zh_CN.UTF-8", "zh_CN.UTF-8", false},
        {"", "", "zh_CN.GBK", true},
        {"zh_HK.UTF-8", nullptr, "C", true},
    };
    for (const Case& c : cases) {
        ScopedVariable all("LC_ALL", c.all);
        ScopedVariable messages("LC_MESSAGES", c.messages);
        ScopedVariable lang("LANG", c.lang);
        EXPECT_EQ(UserLanguageIsChinese(), c.chinese)
            << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

}  // namespace
}  // namespace tavelloq::platform
