#pragma once
// What a program reads of its user's environment: variables and the folder of
// the user's settings. Texts and paths are UTF-8, as in files.h.

#include <optional>
#include <string>

namespace tavelloq::platform {

// The value of the environment variable `name` (on Windows from the wide
// environment, so that no character is lost to the ANSI code page); nothing
// when it is not set.
std::optional<std::string> EnvironmentVariable(const char* name);

// The user's own folder for the program's settings: $XDG_CONFIG_HOME/tavelloq
// (only an absolute XDG_CONFIG_HOME counts), else $HOME/.config/tavelloq; on
// Windows %APPDATA%\Tavelloq (the roaming application data). Not made here;
// empty when the system names no such place.
std::string UserConfigFolder();

// Whether the user reads the program's messages in Chinese: the locale of its
// messages (the first of LC_ALL, LC_MESSAGES and LANG that is set and not
// empty) names Chinese ("zh_CN.UTF-8", "zh_TW"); on Windows the user's display
// language is Chinese.
bool UserLanguageIsChinese();

}  // namespace tavelloq::platform
