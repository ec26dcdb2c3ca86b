// The routing: a configuration with every "exec" line replaced, recursively, by the file it
// names, each file under a header "[name]" and indented two spaces per level of inclusion.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Files nested deeper than this many levels (the configuration itself is level 1) show only
// their header and "[ERROR: Too many recursions!]".
inline constexpr int MaxRouteDepth = 16;

// A routing that would grow past this size ends with "[ERROR: Routing too large!]" instead,
// so that a file executing itself several times cannot exhaust memory.
inline constexpr size_t MaxRoutingSize = size_t{64} << 20;

class TRouteBuilder {
 public:
  // Relative exec paths are resolved against doomDir, which ends with its separator.
  explicit TRouteBuilder(std::string doomDir, size_t limit = MaxRoutingSize)
      : DoomDir(std::move(doomDir)), Limit(limit) {}

  // Appends the block of one file at a depth: its header, then its lines, each "exec" line
  // replaced by the block of the file it names one level deeper. A text's lines end at
  // CR LF, a lone CR or a lone LF, as when the editor loads a file.
  void RouteFile(int depth, std::string_view text, std::string_view name);
  // Appends a non-empty line, indented for its depth; false when nothing was added.
  bool AddRouteLine(std::string_view line, int depth);
  // The routing built so far as one text, lines joined by CR LF; the builder is left empty.
  std::string TakeOutput();

  bool ErrorWritten = false;  // an error line (not found, file error, recursion, size) was added
  bool Stopped = false;       // the size limit was reached; nothing more is added

 private:
  void RouteInclude(int depth, std::string_view argument);
  void Append(std::string_view lineEnd, size_t indent, std::string_view line);

  std::string DoomDir;
  size_t Limit;
  // The output grows in chunks and is joined once at the end: no copying while it grows,
  // and at most twice its size in memory.
  std::vector<std::string> Chunks;
  size_t Size = 0;
};

// The routing of a configuration text whose top header names fileName; relative exec paths
// are resolved against the DOOM directory doomDir.
std::string BuildRouting(std::string_view text, std::string_view fileName,
                         std::string_view doomDir);

// The same, telling also whether the routing holds an error line of its own.
struct TRouting {
  std::string Text;
  bool ErrorWritten = false;
};
TRouting BuildRoutingReport(std::string_view text, std::string_view fileName,
                            std::string_view doomDir, size_t limit = MaxRoutingSize);

// An error line of a routing, indented or not: a file that could not be read, nesting too
// deep, a routing too large.
bool IsRoutingErrorLine(std::string_view line);
