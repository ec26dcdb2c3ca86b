// The start of the fake console server (FakeConsoleServer.cpp, built as the test program's
// VOSTREL_FAKE_CONSOLE) in a folder with its options as arguments.
#pragma once

#include <string>
#include <vector>

#include "core/run/UServerCommand.h"
#include "support/TempDir.h"

inline TStartCommand FakeConsoleCommand(const TTempDir& doom,
                                        const std::vector<std::string>& args) {
  TStartCommand command;
  command.Dir = doom.Dir();
  command.File = VOSTREL_FAKE_CONSOLE;
  command.Args = args;
  for (const std::string& arg : args) command.Params += " " + arg;
  return command;
}
