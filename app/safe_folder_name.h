#pragma once
// Turning a gallery title, which comes from the site, into the name of one folder.

#include <string>
#include <string_view>

namespace tavelloq {

inline constexpr size_t MaxFolderNameBytes = 200;

// One folder name made from `title` (UTF-8): path separators, NUL, control
// characters and the characters that Windows forbids in names (<>:"|?*) become
// "_"; the name is cut to at most MaxFolderNameBytes at a character boundary;
// trailing spaces and dots are dropped, and a name left with nothing (only dots,
// say) becomes "_"; a Windows device name (CON, nul.txt, COM1, ...) gets a "_"
// after its device part ("CON_", "nul_.txt"). The empty title stays empty: no folder of its own.
std::string SafeFolderName(std::string_view title);

}  // namespace tavelloq
