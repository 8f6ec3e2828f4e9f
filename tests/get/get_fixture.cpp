/*
 * Runs the get program inside the test process and gathers what a test then checks: exit code,
 * both output streams, the files left on disk and the image requests the site saw. Run puts its
 * default arguments in front and hands over to RunExactly, which builds a console of lambdas over
 * local state and passes it to get::RunGet. Terminal, width, language and environment come from
 * the fixture's fields, so a test sets them before the run.
 */
#include "tests/get/get_fixture.h"

#include <chrono>

#include "get/gallery_folder.h"

namespace tavelloq::test {

GetResult GetTest::RunExactly(const std::vector<std::string>& arguments, const std::string& input) {
    GetResult result;
    std::mutex mutex;
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The newline is dropped and a final one opens no further line: "y\nn\n" gives "y" and "n",
    // while "a\n\nb" keeps its empty middle line. Empty input gives no lines at all.
    while (start < input.size()) {
        const std::size_t end = input.find('\n', start);
        lines.push_back(
            input.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? input.size() : end + 1;
    }
    std::size_t nextLine = 0;
    const get::GetConsole console{
        .writeOutput =
            [&](std::string_view text) {
                // The one mutex guards both strings, so texts written from several threads are
                // appended whole.
                std::lock_guard lock(mutex);
                result.output += text;
                return true;
            },
        .writeError =
            [&](std::string_view text) {
                std::lock_guard lock(mutex);
                result.error += text;
                return true;
            },
        .errorIsTerminal = terminal_,
        .errorColumns = columns_,
        .readInputLine =
            [&](std::string* line) {
                // Past the last line this reports the end of input and leaves *line as it was.
                if (nextLine >= lines.size()) {
                    return false;
                }
                *line = lines[nextLine++];
                return true;
            },
        .interrupted = [this] { return interrupted_.load(); },
        .environment = [this](const char* name) -> std::optional<std::string> {
            const auto value = environment_.find(name);
            // A name missing from the map gives nullopt, which differs from a variable set to an
            // empty text.
            return value == environment_.end() ? std::nullopt : std::optional(value->second);
        },
    };
    result.exitCode = get::RunGet(arguments,
                                  {.pageBase = site_.PageBase(),
                                   .imageBase = site_.ImageBase(),
                                   .version = "1.0",
                                   .defaultsFile = Utf8Of(DefaultsFile()),
                                   .language = language_},
                                  console);
    return result;
}

GetResult GetTest::Run(std::vector<std::string> arguments, const std::string& input) {
    std::vector<std::string> full = {"-o", Utf8Of(Output())};
    bool paced = false;
    for (const std::string& argument : arguments) {
        // Matches at the start only, so "--pace" and "--pace=5" both keep the default pace out.
        paced = paced || argument.rfind("--pace", 0) == 0;
    }
    if (!paced) {
        full.insert(full.end(), {"--pace", "0"});
    }
    full.insert(full.end(), arguments.begin(), arguments.end());
    return RunExactly(full, input);
}

std::set<std::string> GetTest::AllFiles() const {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
        const fs::path leaf = entry.path().filename();
        // Compared by leaf name, so both are skipped at whatever depth they lie.
        if (leaf == get::GalleryRecordName || leaf == get::GalleryLockName) {
            continue;  // the gallery folder's own record and lock
        }
        if (!entry.is_directory()) {
            const std::u8string name = fs::relative(entry.path(), root_).generic_u8string();
            files.insert(std::string(name.begin(), name.end()));
        }
    }
    return files;
}

std::map<std::string, int> GetTest::ImageRequestCounts() const {
    std::map<std::string, int> counts;
    for (const TimedRequest& request : site_.ImageRequests()) {
        // A path that was never requested has no entry, rather than a count of 0.
        ++counts[request.path];
    }
    return counts;
}

}  // namespace tavelloq::test
