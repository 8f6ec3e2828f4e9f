#pragma once
// How the demo site program waits for its end: Ctrl-C, the end of its terminal or
// console window, or a stop request (SIGTERM on POSIX).

namespace tavelloq::demo {

// Readies the process for the wait; called before any thread starts, so that the
// end reaches the waiting thread alone.
void PrepareForEnd();

// Returns once the end has been asked for.
void WaitForEnd();

}  // namespace tavelloq::demo
