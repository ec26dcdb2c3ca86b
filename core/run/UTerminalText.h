// The text a pseudo console sends, made plain again: the console paints its screen with
// escape sequences (the cursor hidden and shown, a run of spaces as a cursor step, a line
// erased), of which a console log wants only the lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class TTerminalText {
 public:
  // The plain text of the next bytes; a sequence split between two calls is read whole. A
  // step of the cursor to the right stands for as many spaces, a move to another row for a
  // line break; every other sequence, CR and control character (but LF and tab) is dropped.
  std::string Plain(std::string_view bytes);

 private:
  enum class TMode { Text, Escape, Control, Command, CommandEscape, Charset };
  void Finish(char final);

  TMode Mode = TMode::Text;
  std::string Params;
  std::string Out;
  size_t Row = 0;
  bool AtLineStart = true;
};
