// What the router hands its lines to besides its own buffer, and the size rule of its limit.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

struct TLineOrigin;

// What the routing's limit counts of a line: its bytes, its indentation and a CR LF before it,
// whatever the line end written and whether comment lines are left out later, so that every
// form of a routing is cut after the same line. The routing's first line has no line break
// before it.
constexpr size_t RoutingLineSize(size_t indent, size_t size) { return 2 + indent + size; }

// Takes the routing instead of the router's buffer: the runs of a file's lines between its
// exec lines, and the router's own lines (headers, error lines, lines that do more than exec).
// The sink counts the limit. Origins, when the router notes them, tell where lines come from.
class TRunSink {
 public:
  virtual ~TRunSink() = default;
  // The lines of text from a line's start up to another line's start (or the text's end),
  // each indented, the first of them from first. The text's bytes stay as they are while
  // owner lives, or, without an owner, until the sink is finished.
  virtual void AddRun(std::shared_ptr<const std::string> owner, std::string_view text, size_t from,
                      size_t to, size_t indent, TLineOrigin first) = 0;
  // A line of the routing's own, indented; it holds no line break.
  virtual void AddLine(std::string_view line, size_t indent, TLineOrigin origin) = 0;
  // With origins: the lines that follow are of the next file of the origins, whose header was
  // just added.
  virtual void AddFile() = 0;
  // The error line that ends a routing the router stopped itself: the limit does not count it.
  virtual void AddLastLine(std::string_view line, TLineOrigin origin) = 0;
  // Whether the routing need not go on.
  virtual bool GivesUp() const = 0;
};
