// DeleteDoubles of a text handed over in pieces, read on threads: the runs of a routing as it
// is routed, or a whole text.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/route/URouteCfg.h"
#include "core/route/URouteSink.h"

// What the pieces leave: the lines that stay, joined, and where each of them comes from.
struct TDoublesOfPiecesResult {
  std::string Text;
  std::vector<TLineOrigin> Origins;  // of a routing, when asked for: each line's that stays
  std::vector<size_t> Kept;          // of a text, when asked for: the 0-based numbers that stay
  bool Cut = false;                  // the limit cut the routing, which ends with its error line
  size_t Files = 0;                  // with origins: the files the routing opened before it ends
  bool Aliases = false;  // from the first piece with the letters of "alias" on, the pieces were
                         // read in full, and the walk followed the aliases over them
  size_t Threads = 1;    // the threads that read the pieces, the caller's among them
};

// Where the lines that stay may go instead of the result's text: to Write in pieces of about a
// MiB, joined as the text would join them; with Files, each line after the "FILE:LINE:" it comes
// from, as TRouteOrigins::Prefix gives it with these files. The result then holds neither.
struct TKeptStream {
  std::function<void(std::string_view)> Write;
  const std::vector<std::string>* Files = nullptr;
};

// DeleteDoubles of a text that is never written out whole: the router hands over the runs of
// a file's lines between its exec lines and the lines of its own (headers, error lines, lines
// that do more than exec), or a caller a whole text. Each piece is read on whichever thread
// takes it: a run as a routing without comments would hold it (empty lines and comment lines
// left out, each line indented), a text as LineAt gives its lines; its lines are coded, and a
// line whose key a later line of the same piece sets again is left out at once. Pieces settle
// in order: a settled piece is within the routing's limit and lets its source go. The piece
// the limit cuts is read again up to the line that does not fit; from the first piece with the
// letters of "alias" on, the pieces are read in full, for the walk that follows aliases. One
// walk from the last line up then decides the lines that stay, and one join writes them.
class TDoublesOfPieces : public TRunSink {
 public:
  struct TSettings {
    std::string_view LineEnd = "\r\n";  // what joins the lines that stay
    // The routing's bound, as the router counts it (CR LF line ends, comments included).
    size_t Limit = MaxRoutingSize;
    bool Origins = false;            // note where each line that stays comes from
    size_t Piece = size_t{1} << 20;  // a run is read in pieces of about this size
    size_t Threads = 0;              // the caller's among them; 0 for what the machine gives
  };

  explicit TDoublesOfPieces(const TSettings& settings);
  ~TDoublesOfPieces() override;
  TDoublesOfPieces(const TDoublesOfPieces&) = delete;
  TDoublesOfPieces& operator=(const TDoublesOfPieces&) = delete;

  void AddRun(std::shared_ptr<const std::string> owner, std::string_view text, size_t from,
              size_t to, size_t indent, TLineOrigin first) override;
  void AddLine(std::string_view line, size_t indent, TLineOrigin origin) override;
  void AddFile() override;
  void AddLastLine(std::string_view line, TLineOrigin origin) override;
  // The limit cut the routing, or a piece could not be read (no memory).
  bool GivesUp() const override;
  // A whole text (instead of runs and lines), read on threads from two pieces on; its bytes
  // stay as they are until Finish.
  void AddText(std::string_view text);
  // What stays, once every piece is read, in the result or to the stream. Throws what reading
  // a piece threw.
  TDoublesOfPiecesResult Finish(const TKeptStream& stream = {});

  // Whether a text fits the numbers a piece keeps of its lines.
  static bool Fits(std::string_view text);

 private:
  struct TState;
  std::unique_ptr<TState> State;
};
