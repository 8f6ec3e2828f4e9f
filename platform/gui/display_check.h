#pragma once
// Whether the window system can be reached, asked before the GUI toolkit starts:
// without a display the toolkit would abort the program with a message that
// does not say what to do. Toolkit-free.

#include <string>

namespace tavelloq::platform::gui {

// Empty when the window can be shown, else one line that says why not and what
// to do. The toolkit's platform is the one QT_QPA_PLATFORM names (the first of a
// ';'-separated list that can work), else X11 or Wayland as the desktop offers;
// a platform that needs no display server (offscreen, vnc, ...) is never refused.
std::string MissingDisplay();

}  // namespace tavelloq::platform::gui
