#pragma once
// What the program's start sets up around the toolkit on Linux.

namespace tavelloq::platform::gui {

// A shell without a login session (xvfb-run, a container, su) names no runtime
// folder, and the toolkit then warns on every start before it takes
// TMPDIR/runtime-USER itself. Gives it that folder (made for the user alone, as the
// toolkit would) when it is missing, so that a start prints nothing.
void ProvideRuntimeFolder();

// Another X client may destroy the window (xdotool windowclose); the toolkit would
// then go on without one. Ends the program with exit code 0 then, as a close does.
// Called once the window `nativeWindow` (an X window id) exists.
void EndProgramWhenWindowDestroyed(unsigned long nativeWindow);

}  // namespace tavelloq::platform::gui
