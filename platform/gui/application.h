#pragma once
// The program's start and stop on the window toolkit, free of any toolkit header.

#include <functional>
#include <string_view>

#include "platform/gui/form.h"

namespace tavelloq::platform::gui {

// Who the program is to the desktop, so that a taskbar or dock shows its icon and ties
// its window to its menu entry. Both names are ASCII.
struct ProgramIdentity {
    // The name of its desktop entry without ".desktop" (Linux).
    std::string_view desktopEntry;
    // Its icon in the icon theme (Linux), where an installed program has it; a program
    // that is not installed shows the icon built into it instead. (Windows programs
    // carry their icon as a resource.)
    std::string_view iconName;
};

// Starts the toolkit, calls `createWindow` on the calling thread (which becomes
// the window thread) for the program's one window, shows it and runs the event
// loop until that window is closed, also while a message box is still open or a
// request of the window thread waits (such requests keep the window's events
// flowing, user input excepted). The close ends the process at once with exit
// code 0, output flushed: background tasks still running are not waited for, and
// nothing they use (the window included, which must therefore live on) is
// destroyed. Without a display it prints one line saying so and what to do, and
// ends with exit code 1 before the toolkit starts.
[[noreturn]] void RunWindowApplication(int argc, char** argv,
                                       const std::function<Form&()>& createWindow,
                                       const ProgramIdentity& identity = {});

}  // namespace tavelloq::platform::gui
