#pragma once
// Keeps the close of the program's window prompt, also while the window thread
// is inside a blocking request (the page request of a gallery load): pieces of
// the program's start-up on the window toolkit.

#include "platform/http_transfer.h"

class QWidget;

namespace tavelloq::platform::gui {

class InputDuringRequests;

// Ends the process at once when `window` closes, also while a request is waiting:
// output flushed, exit code 0. While a message box of the window thread is open,
// the window is blocked as by a task-modal box, and the toolkit holds a window
// manager's close back until the box is dismissed. Background tasks are
// not waited for and nothing they use is destroyed; files are whole or absent,
// since every file is written under a temporary name and then renamed.
void EndProgramWhenClosed(QWidget& window);

// While it lives, a request that blocks the window thread processes the window
// system's events meanwhile (every RequestWaitSlice): the window repaints, calls
// of background tasks on the controls are served, and a close of the window
// arrives, also a window manager's. Clicks and keys meanwhile are dropped: none
// reaches a handler before the request has ended. Create it on the window thread,
// after the application object.
class WindowEventsDuringRequests {
  public:
    WindowEventsDuringRequests();

  private:
    InputDuringRequests* input_;  // a child of the application object
    ScopedRequestWaitHook hook_;
};

}  // namespace tavelloq::platform::gui
