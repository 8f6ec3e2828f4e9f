#pragma once
// A new, empty folder of a test's own in the system's temporary folder, removed
// with everything in it when the holder goes.

#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace tavelloq::test_support {

class TemporaryFolder {
  public:
    // `prefix` (UTF-8, so a test can name a folder in any script) starts the
    // folder's name; a random part makes it the test's alone. path() is empty when
    // no folder could be made.
    explicit TemporaryFolder(std::string_view prefix = "tavelloq-test-") {
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string name =
                std::string(prefix) + std::to_string(random()) + std::to_string(random());
            const std::filesystem::path folder =
                std::filesystem::temp_directory_path() /
                std::filesystem::path(std::u8string(name.begin(), name.end()));
            std::error_code error;
            if (std::filesystem::create_directory(folder, error)) {
                path_ = folder;
                return;
            }
        }
    }
    ~TemporaryFolder() {
        std::error_code error;
        if (!path_.empty()) {
            std::filesystem::remove_all(path_, error);
        }
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path as UTF-8, as the platform layer takes paths.
    std::string Utf8() const {
        const std::u8string utf8 = path_.u8string();
        return std::string(utf8.begin(), utf8.end());
    }

  private:
    std::filesystem::path path_;
};

}  // namespace tavelloq::test_support
