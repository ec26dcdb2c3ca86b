// Expands "exec" includes into the routing text, within a depth and a size limit.
#include "route/URouteCfg.h"

#include "text/UConst.h"
#include "text/UCustomString.h"
#include "text/UParse.h"
#include "text/UTxtFile.h"

namespace {

// Calls fn for each line of the text; CR LF, a lone CR and a lone LF each end a line, so a
// file routes the same whatever line ends it was written with.
template <typename Fn>
void ForEachLine(std::string_view text, Fn&& fn) {
  size_t start = 0;
  for (;;) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      fn(text.substr(start));
      return;
    }
    if (!fn(text.substr(start, end - start))) return;
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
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
  const size_t grown = Output.size() + (Output.empty() ? 0 : 2) + indent + line.size();
  if (grown > Limit) {
    // The error line stands unindented after the last line that fitted.
    Stopped = true;
    ErrorWritten = true;
    AppendLine(Output, Const::RouteTooLarge);
    return false;
  }
  if (!Output.empty()) Output += "\r\n";
  Output.append(indent, ' ').append(line);
  return true;
}

void TRouteBuilder::RouteFile(int depth, std::string_view text, std::string_view name) {
  if (!AddRouteLine(Header(name), depth)) return;
  if (depth > MaxRouteDepth) {
    if (AddRouteLine(Const::RouteTooDeep, depth)) ErrorWritten = true;
    return;
  }
  ForEachLine(text, [&](std::string_view line) {
    if (CommandView(line) == "exec")
      RouteInclude(depth + 1, ArgumentView(line));
    else
      AddRouteLine(line, depth);
    return !Stopped;
  });
}

void TRouteBuilder::RouteInclude(int depth, std::string_view argument) {
  const std::string path = AbsoluteCfgPath(argument);
  const std::string content = ReadWholeFile(path);
  // An unreadable file is routed as the one-line marker that stands in for its content.
  const bool unreadable = content == NotFoundMarker(path) || content == Const::MarkerFatal;
  if (unreadable && depth <= MaxRouteDepth) {
    if (AddRouteLine(Header(path), depth) && AddRouteLine(content, depth)) ErrorWritten = true;
    return;
  }
  RouteFile(depth, content, path);
}

TRouting BuildRoutingReport(std::string_view text, std::string_view fileName, size_t limit) {
  TRouteBuilder builder(limit);
  builder.RouteFile(1, text, fileName);
  return {std::move(builder.Output), builder.ErrorWritten};
}

std::string BuildRouting(std::string_view text, std::string_view fileName) {
  return BuildRoutingReport(text, fileName).Text;
}
