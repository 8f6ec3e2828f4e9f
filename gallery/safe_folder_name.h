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
// say) becomes "_". A name that Windows reserves for a device (CON, PRN, AUX,
// NUL, CONIN$, CONOUT$, CLOCK$, COM0-9, LPT0-9 and COM or LPT with a superscript
// 1, 2 or 3, any case, also before an extension) gets "_" after the
// device name ("con.txt" becomes "con_.txt"), on every system, so that the same
// gallery lands in the same folder everywhere. The empty title stays empty: no
// folder of its own.
std::string SafeFolderName(std::string_view title);

}  // namespace tavelloq
