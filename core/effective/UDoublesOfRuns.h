// DeleteDoubles of a routing handed over in runs of lines, read on threads as it is routed.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/route/URouteSink.h"

// DeleteDoubles of a routing that is never written out whole: the router hands over the runs
// of a file's lines between its exec lines, each run at its indentation, and the lines of its
// own (headers, error lines, lines that do more than exec). Threads of this class read each
// run as a routing without comments would hold it (empty lines and comment lines left out)
// for DeleteDoubles, while the router reads further files, and keep only the lines that may
// stay. The result is DeleteDoubles of that routing, its lines joined by lineEnd.
class TDoublesOfRuns : public TRunSink {
 public:
  // limit: the routing's bound, as TRouteBuilder counts it (CR LF line ends, comments
  // included). A run is read in pieces of about piece bytes, on threads from four pieces on.
  // threads: how many read, the caller's among them; 0 for what the machine gives.
  explicit TDoublesOfRuns(std::string_view lineEnd, size_t limit, size_t piece = size_t{1} << 20,
                          size_t threads = 0);
  ~TDoublesOfRuns() override;
  TDoublesOfRuns(const TDoublesOfRuns&) = delete;
  TDoublesOfRuns& operator=(const TDoublesOfRuns&) = delete;

  // The lines of text from a line's start up to another line's start (or the text's end),
  // each indented. The text's bytes stay as they are while owner lives, or, without an owner,
  // until Finish.
  void AddRun(std::shared_ptr<const std::string> owner, std::string_view text, size_t from,
              size_t to, size_t indent) override;
  // A line of the routing's own, indented; it holds no line break.
  void AddLine(std::string_view line, size_t indent) override;
  // Whether the routing need not go on: the lines read so far pass the limit, or may define
  // an alias, or a piece could not be read (no memory). Only the routing itself then tells
  // which lines are cut, and the aliases are followed in it.
  bool GivesUp() const override;
  // The effective text, once every run is read; nothing when it gives up.
  std::optional<std::string> Finish();
  // How many threads read the runs, the caller's among them.
  size_t ThreadsUsed() const;

 private:
  struct TState;
  std::unique_ptr<TState> State;
};
