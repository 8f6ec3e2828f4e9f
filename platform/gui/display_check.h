#pragma once
// Whether the window system can be reached, asked before the GUI toolkit starts:
// without a display the toolkit would abort the program with a message that
// does not say what to do. Toolkit-free.

#include <string>

namespace tavelloq::platform::gui {

// Empty when the window can be shown, else one line that says why not and what
// to do. The toolkit's platform is the one that "-platform NAME" among the program's
// arguments or QT_QPA_PLATFORM names (the first of a ';'-separated list that can
// work), else X11 or Wayland as the desktop offers; the X display is the one of
// "-display NAME" or DISPLAY. A platform that needs no display server
// (offscreen, vnc, ...) is never refused.
std::string MissingDisplay(int argc = 0, char** argv = nullptr);

}  // namespace tavelloq::platform::gui
