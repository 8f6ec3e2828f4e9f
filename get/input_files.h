#pragma once
// The galleries of --input-file: one a line, blank lines and lines starting
// with "#" left out, blanks at both ends dropped.

#include <string>
#include <string_view>
#include <vector>

#include "get/messages.h"

namespace tavelloq::get {

// The galleries of the text of a list, in order.
std::vector<std::string> GalleriesOfList(std::string_view text);

// Adds the galleries of each file of `files` to `*galleries`, in order; a file
// "-" adds "-" (standard input, read where the galleries are expanded). Returns
// the fault (a file that cannot be read), empty when every file was read.
std::string AddGalleriesOfFiles(const std::vector<std::string>& files,
                                std::vector<std::string>* galleries,
                                Language language = Language::English);

}  // namespace tavelloq::get
