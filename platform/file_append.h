#pragma once
// Adding a record to the end of a file that several programs may add to at
// once. Paths are UTF-8, as in files.h.

#include <string>
#include <string_view>

namespace tavelloq::platform {

// Adds `bytes` to the end of the file `path`, creating it when missing, in one
// write in append mode: records that two programs add at the same time never
// mix, and a program stopped midway leaves at most its own last record torn.
// False when the file cannot be opened or the bytes not all written.
bool AppendToFile(const std::string& path, std::string_view bytes);

}  // namespace tavelloq::platform
