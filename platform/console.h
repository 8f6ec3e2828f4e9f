#pragma once
// What a console program needs of the system: its arguments and standard input
// as UTF-8, output that a person can read whatever the terminal, whether an
// output goes to a terminal, and the interrupts a user or the system sends.

#include <string>
#include <string_view>
#include <vector>

namespace tavelloq::platform::console {

enum class Stream { Output, Error };

// The program's arguments after its own name, in UTF-8 (on Windows from the
// wide command line, so that no character is lost to the ANSI code page).
std::vector<std::string> Arguments(int argc, char* argv[]);

// Whether `stream` goes to a terminal (a console window on Windows).
bool IsTerminal(Stream stream);

// The width of the terminal of `stream` in columns; 0 when unknown.
int TerminalColumns(Stream stream);

// Writes UTF-8 `text`: to a console as Unicode characters (whatever its code
// page), anywhere else as the UTF-8 bytes. False when the output is gone.
bool Write(Stream stream, std::string_view text);

// The next line of standard input (UTF-8, without its line end) into `*line`;
// false at the end of the input.
bool ReadInputLine(std::string* line);

// From now on an interrupt (Ctrl-C, SIGINT, SIGTERM and SIGHUP; on Windows
// Ctrl-C, Ctrl-Break and the console window's close, log-off and shutdown) does
// not end the process but sets Interrupted(). A second Ctrl-C ends it at once,
// as usual.
void WatchInterrupts();
bool Interrupted();

// The exit code that tells the first interrupt, as shells report a process a
// signal ended: 128 + the signal's number (130 for SIGINT, 143 for SIGTERM, 129
// for SIGHUP). On Windows Ctrl-C and Ctrl-Break give 130, the console window's
// close 129 (its terminal went away) and log-off and shutdown 143 (the system
// ends the program). 130 before any interrupt.
int InterruptExitCode();

// Says that the program has finished the work an interrupt asked to end (files
// whole, summary written): on Windows a console that is closing lets the
// process go only after this, or after the few seconds the system allows.
void InterruptHandled();

}  // namespace tavelloq::platform::console
