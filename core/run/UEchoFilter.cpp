// Echoes matched line by line against the lines sent, oldest first.
#include "core/run/UEchoFilter.h"

#include <utility>

namespace {

// Echoes awaited at most: a console that never echoes (a server that does not read) must not
// make the filter take an ordinary line for one much later.
constexpr size_t MaxAwaited = 16;

}  // namespace

void TEchoFilter::Sent(std::string_view line) {
  Awaited.emplace_back(line);
  if (Awaited.size() > MaxAwaited) Awaited.pop_front();
}

std::string TEchoFilter::Pass(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (Awaited.empty()) {
      out.append(Held);
      Held.clear();
      out.push_back(c);
      continue;
    }
    const std::string& echo = Awaited.front();
    if (c == '\n' && Held == echo) {
      Held.clear();
      Awaited.pop_front();
      continue;
    }
    Held.push_back(c);
    // No longer the start of the awaited line: it is the server's own.
    if (Held.size() > echo.size() || echo.compare(0, Held.size(), Held) != 0) {
      out.append(Held);
      Held.clear();
    }
  }
  return out;
}

std::string TEchoFilter::Rest() { return std::exchange(Held, {}); }
