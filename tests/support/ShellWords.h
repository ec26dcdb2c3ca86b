// The words a POSIX shell makes of a command line, read back by the real /bin/sh (on Windows the
// words the system's own parser makes of it): the check that a shown command means what was
// started.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "support/TempDir.h"

#ifdef _WIN32
#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>

#include "core/text/UNativeName.h"

inline std::vector<std::string> ShellWords(const std::string& commandLine) {
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(WideName(commandLine).c_str(), &count);
  if (!args) return {"(failed)"};
  std::vector<std::string> words;
  for (int i = 0; i < count; ++i) words.push_back(NameOfPath(std::filesystem::path(args[i])));
  LocalFree(args);
  return words;
}
#else
// The shell prints each word of the line NUL-terminated (as printf '%s\0' ...).
inline std::vector<std::string> ShellWords(const std::string& commandLine) {
  const TTempDir dir;
  dir.Write("words.sh", "printf '%s\\0' " + commandLine + " > '" + dir.Path("words") + "'\n");
  if (std::system(("/bin/sh '" + dir.Path("words.sh") + "'").c_str()) != 0) return {"(failed)"};
  const std::string bytes = TTempDir::Read(dir.Path("words"));
  std::vector<std::string> words;
  for (size_t start = 0, end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
    words.push_back(bytes.substr(start, end - start));
  return words;
}
#endif
