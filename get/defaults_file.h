#pragma once
// The defaults file of tavelloq-get: long options one a line, as on the command
// line ("--retries 5", "--json"; the value is the rest of the line, blanks at its
// ends dropped), blank lines and lines starting with "#" left out.

#include <string>
#include <string_view>

#include "get/get_options.h"

namespace tavelloq::get {

// Reads the text of the defaults file `fileName` onto `*options`; returns the
// fault of its first bad line as "FILE:LINE: why", empty when every line is good.
std::string ReadDefaultsInto(std::string_view text, const std::string& fileName,
                             GetOptions* options, Language language = Language::English);

}  // namespace tavelloq::get
