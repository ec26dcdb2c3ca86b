// The command a server start hands the operating system, and that command as the user sees it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/run/ULaunch.h"

// One start, computed once: what the start runs and what the run dialog shows are this.
struct TStartCommand {
  std::string Dir;  // the working directory, the server's folder as set
  // POSIX: the executable's absolute path, run with Args. Windows: the executable as the
  // shell's "open" gets it (Dir and the name joined), run with Params.
  std::string File;
  std::vector<std::string> Args;  // the argument vector without the program itself
  std::string Params;             // the parameter string
};

// The command of a launch. The executable is the server's folder and its file name joined
// directly; on POSIX it is made absolute here, before the start changes the working directory.
TStartCommand ServerCommand(const TLaunch& launch);

// A word as a POSIX shell reads it back: bare when it holds only characters no shell treats
// specially, else in single quotes, each single quote inside written '\''.
std::string ShellQuoted(std::string_view word);
// The executable and each argument shell-quoted, one space between them.
std::string PosixCommandLine(std::string_view file, const std::vector<std::string>& args);
// The executable, in double quotes when it holds a space or a tab or is empty, followed by the
// parameter string as the shell gets it.
std::string WindowsCommandLine(std::string_view file, std::string_view params);

// The command as this platform starts it.
std::string ShownCommand(const TStartCommand& command);
