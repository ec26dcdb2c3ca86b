// The words a POSIX shell makes of a command line, read back by the real /bin/sh: the check
// that a shown command means what was started.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "support/TempDir.h"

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
