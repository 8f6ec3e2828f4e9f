#pragma once
// For the console backends: one line of a byte stream, without its CR LF or LF.

#include <istream>
#include <string>

namespace tavelloq::platform::console {

inline bool ReadLineOfBytes(std::istream& in, std::string* line) {
    if (!std::getline(in, *line)) {
        return false;
    }
    if (!line->empty() && line->back() == '\r') {
        line->pop_back();
    }
    return true;
}

}  // namespace tavelloq::platform::console
