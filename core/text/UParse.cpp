// Command word and argument of a configuration line; a space is character 32 only.
#include "core/text/UParse.h"

namespace {

size_t FirstNonSpace(std::string_view line, size_t from = 0) {
  while (from < line.size() && line[from] == ' ') ++from;
  return from;
}

// End of a word: the first space or double quote at or after p, or the end of the line.
// A plain loop: every routing and filter line goes through here.
size_t WordEnd(std::string_view line, size_t p) {
  while (p < line.size() && line[p] != ' ' && line[p] != '"') ++p;
  return p;
}

}  // namespace

std::string_view CommandView(std::string_view line) {
  const size_t p = FirstNonSpace(line);
  if (p == line.size()) return {};
  // Comment test: the first two characters that are not spaces are both slashes.
  if (line[p] == '/') {
    const size_t second = FirstNonSpace(line, p + 1);
    if (second < line.size() && line[second] == '/') return line.substr(p);
  }
  return line.substr(p, WordEnd(line, p) - p);
}

std::string_view ArgumentView(std::string_view line) {
  size_t p = FirstNonSpace(line);
  if (line.substr(p, 2) == "//") return {};
  p = FirstNonSpace(line, WordEnd(line, p));
  if (p < line.size() && line[p] == '"') ++p;
  const size_t q = line.find('"', p);
  return line.substr(p, q == std::string_view::npos ? std::string_view::npos : q - p);
}

std::string CommandOf(std::string_view line) { return std::string(CommandView(line)); }

std::string ArgumentOf(std::string_view line) { return std::string(ArgumentView(line)); }
