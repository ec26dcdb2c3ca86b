// Expands "exec" includes into the routing text, within a depth and a size limit.
#include "core/route/URouteCfg.h"

#include <algorithm>

#include "core/text/UConst.h"
#include "core/text/UCustomString.h"
#include "core/text/UParse.h"
#include "core/text/UTxtFile.h"

namespace {

// Only a line whose first non-space characters are "exec" can have that command word; the
// cheap test spares the parser for all other lines.
bool IsExecLine(std::string_view line) {
  const size_t p = line.find_first_not_of(' ');
  return p != std::string_view::npos && line.compare(p, 4, "exec") == 0 &&
         CommandView(line) == "exec";
}

std::string Header(std::string_view name) {
  std::string header;
  header.reserve(name.size() + 2);
  header.append("[").append(name).append("]");
  return header;
}

}  // namespace

bool TRouteBuilder::AddRouteLine(std::string_view line, int depth) {
  if (Stopped || line.empty()) return false;
  const size_t indent = 2 * static_cast<size_t>(depth > 1 ? depth - 1 : 0);
  const std::string_view lineEnd = Size == 0 ? "" : "\r\n";
  if (Size + lineEnd.size() + indent + line.size() > Limit) {
    // The error line stands unindented after the last line that fitted.
    Stopped = true;
    ErrorWritten = true;
    Append(lineEnd, 0, Const::RouteTooLarge);
    return false;
  }
  Append(lineEnd, indent, line);
  return true;
}

void TRouteBuilder::Append(std::string_view lineEnd, size_t indent, std::string_view line) {
  // Each new chunk is an eighth of the output so far, so that the unused room stays small.
  constexpr size_t MinChunk = size_t{64} << 10;
  const size_t needed = lineEnd.size() + indent + line.size();
  if (Chunks.empty() || Chunks.back().capacity() - Chunks.back().size() < needed) {
    Chunks.emplace_back();
    Chunks.back().reserve(std::max({MinChunk, Size / 8, needed}));
  }
  Chunks.back().append(lineEnd).append(indent, ' ').append(line);
  Size += needed;
}

std::string TRouteBuilder::TakeOutput() {
  std::string output;
  output.reserve(Size);
  for (std::string& chunk : Chunks) {
    output += chunk;
    std::string().swap(chunk);
  }
  Chunks.clear();
  Size = 0;
  return output;
}

void TRouteBuilder::RouteFile(int depth, std::string_view text, std::string_view name) {
  if (!AddRouteLine(Header(name), depth)) return;
  if (depth > MaxRouteDepth) {
    if (AddRouteLine(Const::RouteTooDeep, depth)) ErrorWritten = true;
    return;
  }
  TLineReader reader(text, TLineReader::TRules::EditorRules);
  for (std::string_view line; !Stopped && reader.Next(line);) {
    if (IsExecLine(line))
      RouteInclude(depth + 1, ArgumentView(line));
    else
      AddRouteLine(line, depth);
  }
}

void TRouteBuilder::RouteInclude(int depth, std::string_view argument) {
  const std::string path = AbsoluteCfgPath(argument, DoomDir);
  const std::string content = ReadWholeFile(path);
  // An unreadable file is routed as the one-line marker that stands in for its content.
  // (A file too deep shows the recursion error instead; it counts as an error line too.)
  if (depth <= MaxRouteDepth && (content == Const::MarkerFatal || content == NotFoundMarker(path)))
    ErrorWritten = true;
  RouteFile(depth, content, path);
}

TRouting BuildRoutingReport(std::string_view text, std::string_view fileName,
                            std::string_view doomDir, size_t limit) {
  TRouteBuilder builder(std::string(doomDir), limit);
  builder.RouteFile(1, text, fileName);
  return {builder.TakeOutput(), builder.ErrorWritten};
}

std::string BuildRouting(std::string_view text, std::string_view fileName,
                         std::string_view doomDir) {
  return BuildRoutingReport(text, fileName, doomDir).Text;
}

bool IsRoutingErrorLine(std::string_view line) {
  const size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) return false;
  line.remove_prefix(start);
  return line == Const::MarkerFatal || line == Const::RouteTooDeep ||
         line == Const::RouteTooLarge ||
         (line.starts_with(Const::MarkerNotFound) && line.ends_with(Const::MarkerEnd));
}
