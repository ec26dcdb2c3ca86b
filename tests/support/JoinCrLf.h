// CR LF joining of lines, as routing texts and editor texts are joined.
#pragma once

#include <string>
#include <vector>

// The lines joined by CR LF, none after the last.
inline std::string JoinCrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
  return text;
}
