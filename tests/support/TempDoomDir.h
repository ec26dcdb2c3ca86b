// A temporary DOOM directory installed in GlobalIni for a test, and CR LF joining of lines.
#pragma once

#include <string>
#include <vector>

#include "settings/UIni.h"
#include "support/TempDir.h"

class TTempDoomDir : public TTempDir {
 public:
  TTempDoomDir() : savedDoomDir(GlobalIni.DoomDir) { GlobalIni.DoomDir = Dir(); }
  ~TTempDoomDir() { GlobalIni.DoomDir = savedDoomDir; }

 private:
  std::string savedDoomDir;
};

// The lines joined by CR LF, none after the last, as routing texts are.
inline std::string JoinCrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
  return text;
}
