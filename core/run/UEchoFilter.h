// A console's echo of the lines typed to it, taken out again: a Windows console (a pseudo
// console among them) shows each line a program reads from it, where a POSIX terminal with echo
// off does not, and the window shows every typed line itself already.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

class TEchoFilter {
 public:
  // A line sent to the console; its echo is awaited.
  void Sent(std::string_view line);
  // The text that came, without the awaited echoes: a whole line equal to the oldest line
  // awaited is left out. Text that may still become such a line is held back until it is
  // known; everything else passes at once.
  std::string Pass(std::string_view text);
  // What is held back, at the end of the text.
  std::string Rest();

 private:
  std::deque<std::string> Awaited;
  std::string Held;  // the start of a line that may be an echo
};
