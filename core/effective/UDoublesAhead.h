// The read-ahead of DeleteDoubles: a text's pieces coded on threads while it is still written.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/route/URouteSink.h"

// DeleteDoubles of a text that is still being written on another thread (a large routing):
// threads of its own read the lines of each megabyte as soon as it is written, so that little
// of that work is left when the text is complete. Its result is DeleteDoubles's.
class TDoublesAhead : public TRoutingReader {
 public:
  // Each thread reads a piece of about this size at a time (a text of fewer than two pieces
  // is read on one thread; one written is read ahead from four pieces on).
  // threads: how many read, the caller's among them; 0 for what the machine gives.
  explicit TDoublesAhead(size_t piece = size_t{1} << 20, size_t threads = 0);
  ~TDoublesAhead() override;
  TDoublesAhead(const TDoublesAhead&) = delete;
  TDoublesAhead& operator=(const TDoublesAhead&) = delete;

  // The text as written so far: its bytes stay as they are and where they are until Complete.
  // An empty view: the text moved, and nothing more is read ahead.
  void Moving() override;
  void Written(std::string_view text) override;
  // The whole text, where it was written (or, with nothing written before, where it is);
  // every line is read when this returns.
  void Complete(std::string_view text);
  // DeleteDoubles(std::move(text), kept, lineEnd) of the completed text, which may have moved.
  std::string Finish(std::string&& text, std::vector<size_t>* kept, std::string_view lineEnd);
  // DeleteDoubles(text, kept, lineEnd) of the completed text, which stays as it is.
  std::string FinishCopy(std::string_view text, std::vector<size_t>* kept,
                         std::string_view lineEnd);
  // How many threads read the completed text's lines, the caller's among them: 1 when none
  // were started or their pieces were of no use (the text moved or defines an alias), and
  // Finish then reads it alone.
  size_t ThreadsUsed() const;

 private:
  struct TState;
  static bool Fits(std::string_view text);

  size_t Piece;
  size_t Threads;
  std::unique_ptr<TState> State;
};

// DeleteDoubles of a text it may reuse: in the text's own memory when its lines end with LF or
// with CR LF and the line end asked for is no longer than theirs; a text of several pieces is
// read on the read-ahead's threads.
std::string DeleteDoubles(std::string&& text, std::vector<size_t>* kept = nullptr,
                          std::string_view lineEnd = "\r\n");
