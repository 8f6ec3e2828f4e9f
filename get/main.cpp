// tavelloq-get: the galleries of the site from the command line (see --help).
// Here the run meets the real console: arguments, standard input and output,
// the terminal and the interrupts, all through the platform layer.

#include "get/get_run.h"
#include "get/site_settings.h"
#include "platform/abnormal_end.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "platform/files.h"

// Binds the run to the process: it fills a GetConsole with platform functions, works out the
// defaults and returns RunGet's result as the exit status. The lambdas capture nothing, so they
// depend on no local of main.
int main(int argc, char* argv[]) {
    using namespace tavelloq;
    namespace console = platform::console;

    platform::EndAbnormallyWithAFailureCode();
    // Comes before the run, which asks about interrupts through io.
    console::WatchInterrupts();
    // Whether standard error is a terminal, and its width, are read once here, so a later resize
    // does not reach the run. The interrupt state and its exit code are functions because they can
    // change while it works.
    const get::GetConsole io{
        .writeOutput =
            [](std::string_view text) { return console::Write(console::Stream::Output, text); },
        .writeError =
            [](std::string_view text) { return console::Write(console::Stream::Error, text); },
        .errorIsTerminal = console::IsTerminal(console::Stream::Error),
        .errorColumns = console::TerminalColumns(console::Stream::Error),
        .readInputLine = [](std::string* line) { return console::ReadInputLine(line); },
        .interrupted = [] { return console::Interrupted(); },
        .environment = [](const char* name) { return platform::EnvironmentVariable(name); },
        .interruptExitCode = [] { return console::InterruptExitCode(); },
    };
    // An empty folder must not reach JoinPath below; it becomes an empty defaultsFile, which means
    // no defaults file.
    const std::string configFolder = platform::UserConfigFolder();
    const int exitCode = get::RunGet(
        console::Arguments(argc, argv),
        {
            .pageBase = std::string(settings::GalleryPageBase),
            .imageBase = std::string(settings::GalleryImageBase),
            .version = TAVELLOQ_VERSION,
            .defaultsFile =
                configFolder.empty() ? std::string() : platform::JoinPath(configFolder, "get.conf"),
            .language =
                platform::UserLanguageIsChinese() ? get::Language::Chinese : get::Language::English,
        },
        io);
    // Called once RunGet is back, which is why its code is held in a variable first.
    console::InterruptHandled();
    return exitCode;
}
