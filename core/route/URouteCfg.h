// The routing: a configuration with every "exec" line replaced, recursively, by the file it
// names, each file under a header "[name]" and indented two spaces per level of inclusion.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/route/URouteSink.h"

// Files nested deeper than this many levels (the configuration itself is level 1) show only
// their header and "[ERROR: Too many recursions!]".
inline constexpr int MaxRouteDepth = 16;

// A routing that would grow past this size ends with "[ERROR: Routing too large!]" instead,
// so that a file executing itself several times cannot exhaust memory.
inline constexpr size_t MaxRoutingSize = size_t{64} << 20;

// Where a routing line comes from: a file of TRouteOrigins::Files and its 1-based line. A
// header and an error line carry the exec line that included the file; the top header line 0.
struct TLineOrigin {
  uint32_t File = 0;
  uint32_t Line = 0;
};

// The origin of each line of a routing, in the routing's order.
struct TRouteOrigins {
  std::vector<std::string> Files;  // the configuration's name first, then each included path
  std::vector<TLineOrigin> Lines;

  // After a filter: only the origins of the lines it kept (0-based, in order) remain, here or
  // in a new set.
  void Keep(const std::vector<size_t>& kept);
  TRouteOrigins Kept(const std::vector<size_t>& kept) const;
  // "FILE:LINE:" of a routing line.
  std::string Prefix(size_t line) const;
};

// Appends the "FILE:LINE:" of an origin among the files; nothing for one that names none.
void AppendOriginPrefix(std::string& out, const std::vector<std::string>& files,
                        TLineOrigin origin);

// The bytes of included files that one routing reads, each read counted: empty lines cost work
// but add no output, so the output's bound alone would let a file executing itself run for
// minutes. Past this the routing ends with "[ERROR: Routing too large!]" as well.
inline constexpr size_t MaxRoutingRead = size_t{256} << 20;

// How a routing is written: its line break and, when Sink is set, where the output goes as it
// grows, so that a caller that only writes it out never holds all of it. When Cancel is set
// and becomes true, the routing stops at the next line: a caller on another thread that no
// longer wants the result gets it back soon, and throws it away.
struct TRouteOutput {
  std::string_view LineEnd = "\r\n";
  std::function<void(std::string_view)> Sink;
  const std::atomic<bool>* Cancel = nullptr;
  // Instead of writing the routing: the runs of lines between exec lines and the routing's own
  // lines go here, and the limit is left to it (an effective configuration without origins).
  TRunSink* Runs = nullptr;
  // Each line written after the "FILE:LINE:" it comes from, as TRouteOrigins::Prefix gives it,
  // so that the origins are never held for the whole routing (none are noted).
  bool Prefixed = false;
};

class TRouteBuilder {
 public:
  // Relative exec paths are resolved against doomDir, which ends with its separator.
  explicit TRouteBuilder(std::string doomDir, size_t limit = MaxRoutingSize,
                         bool withOrigins = false, size_t readLimit = MaxRoutingRead,
                         TRouteOutput output = {});

  // Appends the block of one file at a depth: its header, then its lines. Each "exec" command
  // (in any letter case, also after ";" and before a trailing comment) is replaced by the block
  // of each file it names, one level deeper; a line that does more than exec files follows the
  // blocks, unchanged. A text's lines end at CR LF, a lone CR or a lone LF, as when the editor
  // loads a file. The header carries the origin given.
  void RouteFile(int depth, std::string_view text, std::string_view name, TLineOrigin header = {});
  // Appends a non-empty line, indented for its depth; false when nothing was added.
  bool AddRouteLine(std::string_view line, int depth, TLineOrigin origin = {});
  // The routing built so far as one text, its lines joined by the output's line end; the
  // builder is left empty. With a sink, the rest goes to the sink and the text is empty.
  std::string TakeOutput();
  // The routing written so far, where it is written.
  // The origins of the lines built so far, when the builder was asked to note them.
  TRouteOrigins TakeOrigins() { return std::move(Origins); }

  bool ErrorWritten = false;  // an error line (not found, file error, recursion, size) was added
  bool Stopped = false;       // a limit was reached, or the routing was cancelled

 private:
  bool AddMarkLines(std::string_view mark, int depth, TLineOrigin origin);
  void RouteLines(int depth, std::string_view text, uint32_t file);
  template <bool prefixed>
  void RouteLinesOf(int depth, std::string_view text, uint32_t file);
  bool AddPrefixedLine(std::string_view line, std::string_view head, size_t indent,
                       const char* readable);
  void RouteRuns(int depth, std::string_view text, uint32_t file);
  void RouteExecLine(int depth, std::string_view line, TLineOrigin origin);
  bool AddPlainLine(std::string_view line, size_t indent, const char* readable);
  bool AddLine(std::string_view line, size_t indent, TLineOrigin origin,
               const char* readable = nullptr);
  void RouteInclude(int depth, std::string_view argument, TLineOrigin from);
  void Stop(TLineOrigin origin);
  bool CancelRequested() const;
  // The room for the largest routing (or sink piece) this builder may write.
  size_t FullRoom() const;
  // readable: the end of the memory that may be read from the line on; null for the line alone.
  void Append(size_t indent, std::string_view line, const char* readable);
  // The same after the "FILE:LINE:" of an origin.
  void AppendPrefixed(TLineOrigin origin, size_t indent, std::string_view line);
  // The bytes just written in the room are part of the routing.
  void Wrote(size_t bytes);
  char* Room(size_t bytes);
  void Grow(size_t bytes);

  std::string DoomDir;
  size_t Limit;
  bool WithOrigins;
  TRouteOutput Output;
  TRouteOrigins Origins;
  // Prefixed: "NAME:" of each file being routed, the configuration first; a line's origin
  // names its file by its place here.
  std::vector<std::string> OpenFiles;
  size_t ReadLimit;
  size_t BytesRead = 0;
  std::shared_ptr<const std::string> Owner;  // of the file text being routed into runs
  // Every line goes once, in its final form, into one buffer; its first Used bytes are written.
  std::string Text;
  size_t Used = 0;
  bool Written = false;   // a line was written (to Text or, before it, to the sink)
  std::string LineStart;  // the line end followed by the deepest indentation, and some more
  // The size of the routing with CR LF line ends and its comments: what the limit counts,
  // so that every form of the routing is cut after the same line.
  size_t Size = 0;
};

// The routing of a configuration text whose top header names fileName; relative exec paths
// are resolved against the DOOM directory doomDir.
std::string BuildRouting(std::string_view text, std::string_view fileName,
                         std::string_view doomDir);

// The same, telling also whether the routing holds an error line of its own, and, when asked
// for, where each line comes from.
struct TRouting {
  std::string Text;
  bool ErrorWritten = false;
  TRouteOrigins Origins;  // empty unless asked for
};
// A cancelled routing (cancel set and true) ends early; its text is of no use.
TRouting BuildRoutingReport(std::string_view text, std::string_view fileName,
                            std::string_view doomDir, size_t limit = MaxRoutingSize,
                            bool withOrigins = false, size_t readLimit = MaxRoutingRead,
                            std::string_view lineEnd = "\r\n",
                            const std::atomic<bool>* cancel = nullptr);

// A text this small gives back the room reserved for a whole routing: copying it costs
// little, and a short routing then holds no more memory than it needs.
void GiveBackRoom(std::string& text);

// An error line of a routing, indented or not: a file that could not be read, nesting too
// deep, a routing too large.
bool IsRoutingErrorLine(std::string_view line);
// The file a header line of a routing names ("[name]", indented or not); nothing for any other
// line, an error line among them.
std::optional<std::string_view> HeaderName(std::string_view line);
