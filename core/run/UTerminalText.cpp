// A pseudo console's escape sequences read away: the state machine of a terminal's parser,
// keeping only what puts text on a line.
#include "core/run/UTerminalText.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr char Esc = '\x1b';
// A parameter longer than this is no sequence a console sends; its bytes are dropped.
constexpr size_t MaxParams = 32;
// Spaces a single cursor step may stand for.
constexpr size_t MaxStep = 4096;

size_t FirstNumber(std::string_view params, size_t fallback) {
  size_t value = 0;
  const char* end = params.data() + params.size();
  const auto [stop, error] = std::from_chars(params.data(), end, value);
  if (error != std::errc() || stop == params.data()) return fallback;
  return value;
}

}  // namespace

std::string TTerminalText::Plain(std::string_view bytes) {
  Out.clear();
  for (const char c : bytes) {
    switch (Mode) {
      case TMode::Text:
        if (c == Esc) {
          Mode = TMode::Escape;
        } else if (c == '\n') {
          Out.push_back('\n');
          ++Row;
          AtLineStart = true;
        } else if (c == '\t' || static_cast<unsigned char>(c) >= 0x20) {
          if (c != 0x7f) {
            Out.push_back(c);
            AtLineStart = false;
          }
        }
        break;
      case TMode::Escape:
        Params.clear();
        if (c == '[')
          Mode = TMode::Control;
        else if (c == ']')
          Mode = TMode::Command;
        else if (c == '(' || c == ')' || c == '*' || c == '+')
          Mode = TMode::Charset;
        else
          Mode = TMode::Text;
        break;
      case TMode::Control:
        if (c >= 0x40 && c <= 0x7e)
          Finish(c);
        else if (Params.size() < MaxParams)
          Params.push_back(c);
        break;
      case TMode::Command:
        if (c == '\a')
          Mode = TMode::Text;
        else if (c == Esc)
          Mode = TMode::CommandEscape;
        break;
      case TMode::CommandEscape:
        Mode = c == '\\' ? TMode::Text : TMode::Command;
        break;
      case TMode::Charset:
        Mode = TMode::Text;
        break;
    }
  }
  return Out;
}

void TTerminalText::Finish(char final) {
  Mode = TMode::Text;
  if (!Params.empty() && Params[0] == '?') return;  // a mode set or reset
  if (final == 'C') {
    Out.append(std::min(FirstNumber(Params, 1), MaxStep), ' ');
    AtLineStart = false;
  } else if (final == 'H' || final == 'f') {
    // A console that repaints a row puts the cursor there instead of sending a line break.
    const size_t row = FirstNumber(Params, 1);
    const size_t to = row > 0 ? row - 1 : 0;
    if (to != Row && !AtLineStart) {
      Out.push_back('\n');
      AtLineStart = true;
    }
    Row = to;
  }
}
