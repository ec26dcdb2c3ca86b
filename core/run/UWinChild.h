// Windows: a child process on pipes or on a pseudo console (Windows 10 1809 and later, and
// Wine, load it at run time), for the watched server and for the host that runs it.
#pragma once

#ifdef _WIN32

#include <string_view>

#include "core/run/UServerCommand.h"

struct TWinChild {
  void* Process = nullptr;
  void* Input = nullptr;    // this program's end of the child's input
  void* Output = nullptr;   // this program's end of the child's output
  void* Console = nullptr;  // the pseudo console it runs on, else null
  unsigned long Id = 0;
};

// True when this system offers pseudo consoles and this program has a console of its own,
// whose standard handles a child on a pseudo console must find in place of pipes.
bool PseudoConsoleOffered();

// Starts the command with its input and output on pipes, or on a pseudo console when
// onConsole and one is offered (pipes when it cannot be made). A pseudo console echoes a
// typed line as a console window does. The result number of UServerStart.
int StartWinChild(const TStartCommand& command, bool onConsole, TWinChild& child);

// The line break a typed line ends with on the child's input: Enter on a console, else LF.
std::string_view LineEndOf(const TWinChild& child);

// Closes the pseudo console (after which its output ends) and every handle.
void CloseWinChild(TWinChild& child);
void ClosePseudoConsoleOf(TWinChild& child);

#endif
