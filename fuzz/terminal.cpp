// A pseudo console's text made plain: any bytes give text without escapes or CR, the same
// text however the bytes are cut into reads, and never more than a bounded growth.
#include <string>
#include <string_view>

#include "core/run/UTerminalText.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = InputOf(data, size);
  TTerminalText whole;
  const std::string plain = whole.Plain(bytes);
  FuzzCheck(plain.find('\x1b') == std::string::npos, "no escape is left");
  FuzzCheck(plain.find('\r') == std::string::npos, "no CR is left");
  FuzzCheck(plain.size() <= bytes.size() * 4096, "a step stands for a bounded run of spaces");
  TTerminalText cut;
  const size_t at = size > 0 ? data[0] % (size + 1) : 0;
  std::string pieces = cut.Plain(bytes.substr(0, at));
  pieces += cut.Plain(bytes.substr(at));
  FuzzCheck(pieces == plain, "a sequence cut between two reads is read whole");
  return 0;
}
