#pragma once
// The program's start and stop on the window toolkit, free of any toolkit header.

#include <functional>

#include "platform/gui/form.h"

namespace tavelloq::platform::gui {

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
                                       const std::function<Form&()>& createWindow);

}  // namespace tavelloq::platform::gui
