#pragma once
// Reading a whole file back, for a program that checks what an earlier run left.
// Paths are file-system paths in UTF-8, as in platform/files.h.

#include <cstdint>
#include <string>

#include "platform/text_types.h"

namespace tavelloq::platform {

// The whole content of the regular file `path` into `*bytes`. False when it
// does not exist, is no regular file, cannot be read or holds more than
// `maxBytes` (then `*bytes` is empty).
bool ReadWholeFile(const std::string& path, std::uint64_t maxBytes, Bytes* bytes);

}  // namespace tavelloq::platform
