// Line functions for splitting and joining texts, and path pieces.
#include "core/text/UCustomString.h"

#include <algorithm>

int LineCount(std::string_view text) {
  return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

namespace {

// Line 1 is the text before the first LF less one CR just before it; with no LF at all it
// is the whole text. A later line runs from just after its LF to the next CR or LF, so
// CR LF text gives the characters between two line breaks and bare-LF text loses nothing.
std::string_view FirstLine(std::string_view text) {
  const size_t lf = text.find('\n');
  if (lf == std::string_view::npos) return text;
  size_t end = lf;
  if (end > 0 && text[end - 1] == '\r') --end;
  return text.substr(0, end);
}

std::string_view LaterLine(std::string_view text, size_t start) {
  const size_t end = text.find_first_of("\r\n", start);
  return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

}  // namespace

std::string LineAt(std::string_view text, int n) {
  if (n < 1) return {};
  if (n == 1) return std::string(FirstLine(text));
  size_t pos = 0;
  for (int found = 0; found < n - 1; ++found) {
    const size_t lf = text.find('\n', pos);
    if (lf == std::string_view::npos) return {};
    pos = lf + 1;
  }
  if (pos >= text.size()) return {};
  return std::string(LaterLine(text, pos));
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  lines.push_back(FirstLine(text));
  for (size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n', lf + 1))
    lines.push_back(lf + 1 >= text.size() ? std::string_view{} : LaterLine(text, lf + 1));
  return lines;
}

void AppendLine(std::string& target, std::string_view line) {
  if (!target.empty()) target += "\r\n";
  target += line;
}

void PrependLine(std::string& target, std::string_view line) {
  if (target.empty()) {
    target = line;
    return;
  }
  std::string joined;
  joined.reserve(line.size() + 2 + target.size());
  joined.append(line).append("\r\n").append(target);
  target = std::move(joined);
}

std::string RepeatStr(std::string_view s, int n) {
  std::string result;
  if (n <= 0) return result;
  result.reserve(s.size() * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) result += s;
  return result;
}

std::string UniformLineEnds(std::string_view text) {
  std::string result;
  result.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      result += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      result += "\r\n";
    } else {
      result += c;
    }
  }
  return result;
}

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

std::string FolderPart(std::string_view path) {
  const size_t last = path.find_last_of("\\/:");
  if (last == std::string_view::npos) return {};
  return std::string(path.substr(0, last + 1));
}

std::string AbsoluteCfgPath(std::string_view path, std::string_view doomDir) {
  if (path.empty() || IsPathSeparator(path.front()) || path.find(':') != std::string_view::npos)
    return std::string(path);
  std::string result(doomDir);
  result += path;
  return result;
}
