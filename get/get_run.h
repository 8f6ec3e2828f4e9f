#pragma once
// The work of tavelloq-get: load each gallery named on the command line and save
// its images, reporting as it goes. The console is handed in, so that the same
// run works on the real one (main.cpp) and in tests.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "get/messages.h"

namespace tavelloq::get {

enum ExitCode {
    ExitAllSaved = 0,      // every page saved or already there
    ExitSomeFailed = 1,    // some pages failed
    ExitNotLoaded = 2,     // a usage error, a gallery not loaded, an output folder not writable
    ExitStopped = 3,       // a file could not be written: the run stopped, the rest not tried
    ExitInterrupted = 130  // stopped by Ctrl-C (other interrupts: 128 + their signal)
};

struct GetConsole {
    std::function<bool(std::string_view)> writeOutput;  // UTF-8 to standard output
    std::function<bool(std::string_view)> writeError;   // UTF-8 to standard error
    bool errorIsTerminal = false;                     // progress is redrawn in place on a terminal
    int errorColumns = 0;                             // its width; 0: unknown
    std::function<bool(std::string*)> readInputLine;  // standard input, one line
    std::function<bool()> interrupted;
    // The value of an environment variable (UTF-8); nothing when it is not set.
    std::function<std::optional<std::string>(const char* name)> environment;
    // The exit code of the interrupt that came (128 + its signal); none: 130.
    std::function<int()> interruptExitCode = {};
};

struct GetDefaults {
    std::string pageBase;  // the build's site settings
    std::string imageBase;
    std::string version;
    std::string defaultsFile;               // the defaults file's path (UTF-8); empty: none
    Language language = Language::English;  // of the messages
};

// Runs the command line `arguments` (without the program's name) and returns
// the exit code.
int RunGet(const std::vector<std::string>& arguments, const GetDefaults& defaults,
           const GetConsole& console);

}  // namespace tavelloq::get
