#pragma once
// The program's paths are UTF-8 on every system; std::filesystem takes a plain
// std::string in the system's narrow encoding (the ANSI code page on Windows),
// so the tests convert explicitly.

#include <filesystem>
#include <string>

namespace tavelloq::test_support {

inline std::filesystem::path FromUtf8(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string ToUtf8(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

}  // namespace tavelloq::test_support
