// DeleteDoubles of a routing's runs: each piece read and coded on whichever thread takes it,
// the lines a later line of the same piece overrides left out at once, then one walk.
#include "core/effective/UDoublesOfRuns.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

#include "core/effective/UDoublesWalk.h"
#include "core/effective/UKeyMap.h"
#include "core/effective/ULineCode.h"
#include "core/effective/UPieceThreads.h"
#include "core/text/ULineReader.h"
#include "core/text/UServerLine.h"

namespace {

// What a thread keeps from one piece to the next while it reads: each line found in the
// piece, and for each key the last piece in which it was met.
struct TRunScratch {
  struct TFound {
    size_t Begin;   // in the piece's source
    uint32_t Size;  // with the mark of a line left out
    uint32_t Code;
  };
  std::vector<TFound> Lines;
  std::vector<uint32_t> Met;  // by key: the stamp of the piece that last met it
  uint32_t Stamp = 0;
};

// A run of a routing's lines, read on whichever thread takes it: the lines a routing without
// comments holds, in order, and their codes, the keys numbered in the map of the thread that
// read it. A line whose key a later line of the same piece sets again is left out at once:
// the walk would drop it, noting nothing.
struct TRunPiece {
  // In a line's Size: the walk keeps it; while the piece is read, it is left out.
  static constexpr uint32_t KeptBit = uint32_t{1} << 31;
  static constexpr uint32_t LeftOutBit = KeptBit;

  std::shared_ptr<const std::string> Owner;  // let go once the piece is read
  std::string_view Source;
  size_t From = 0;
  size_t To = 0;
  size_t Indent = 0;

  // A line's size (with the walk's mark of a line that stays) and code; the lines lie one
  // after another in Text.
  struct TLine {
    uint32_t Size;
    uint32_t Code;
  };

  // The lines kept, indented, with no line end; room for a copy's fixed step past the last.
  std::unique_ptr<char[]> Bytes;
  size_t Used = 0;
  std::vector<TLine> Lines;  // in Text's order
  size_t Size = 0;           // what the routing's limit counts of the run
  size_t KeptBytes = 0;      // of the lines that stay in the effective text, and their number
  size_t KeptLines = 0;
  uint32_t Coder = 0;  // the map its keys are numbered in

  static TRunPiece Of(std::shared_ptr<const std::string> owner, std::string_view source,
                      size_t from, size_t to, size_t indent) {
    TRunPiece piece;
    piece.Owner = std::move(owner);
    piece.Source = source;
    piece.From = from;
    piece.To = to;
    piece.Indent = indent;
    return piece;
  }

  std::string_view Text() const { return {Bytes.get(), Used}; }

  // Reads the lines as the router would write them: empty lines add nothing, comment lines
  // count towards the limit but are left out. False, having read nothing, when an alias may
  // be defined in the piece: aliases are followed only by the routing filtered whole.
  bool Read(TKeyMap& keys, TRunScratch& scratch, uint32_t coder) {
    Coder = coder;
    const std::string_view text = Source.substr(0, To);
    if (FindAliasWord(text.substr(From), 0) != std::string_view::npos) return false;
    FindLines(text, keys, scratch);
    LeaveOutOverridden(keys, scratch);
    KeepLines(text, scratch);
    Owner.reset();
    return true;
  }

  // Copies the lines that stay, each after lineEnd but the very first, to out; answers where
  // the copy ends.
  char* CopyKept(char* out, std::string_view lineEnd, bool first) const {
    const char* line = Bytes.get();
    for (const TLine& coded : Lines) {
      const size_t size = coded.Size & ~KeptBit;
      if (coded.Size & KeptBit) {
        if (!first) {
          std::memcpy(out, lineEnd.data(), lineEnd.size());
          out += lineEnd.size();
        }
        first = false;
        std::memcpy(out, line, size);
        out += size;
      }
      line += size;
    }
    return out;
  }

 private:
  void FindLines(std::string_view text, TKeyMap& keys, TRunScratch& scratch) {
    const char* const readable = Source.data() + Source.size();
    scratch.Lines.clear();
    TLineBreaks breaks(text);
    const size_t size = text.size();
    for (size_t begin = From; begin < size;) {
      const size_t end = breaks.Next(begin);
      const std::string_view line = text.substr(begin, end - begin);
      if (!line.empty()) {
        Size += RoutingLineSize(Indent, line.size());
        if (!IsCommentLine(line)) {
          scratch.Lines.push_back(
              {begin, static_cast<uint32_t>(line.size()), CodeOf(line, keys, readable).Packed()});
        }
      }
      if (end == size) break;
      begin = AfterLineBreak(text, end);
    }
  }

  // From the last line up: a setting met again later in the piece goes. A mark stays for the
  // walk: a header repeated later may still be needed by a line of its block.
  void LeaveOutOverridden(const TKeyMap& keys, TRunScratch& scratch) const {
    if (++scratch.Stamp == 0) {
      std::fill(scratch.Met.begin(), scratch.Met.end(), 0);
      scratch.Stamp = 1;
    }
    if (scratch.Met.size() < keys.Keys()) scratch.Met.resize(keys.Keys(), 0);
    for (auto line = scratch.Lines.rbegin(); line != scratch.Lines.rend(); ++line) {
      const TLineCode code = TLineCode::Unpacked(line->Code);
      if (code.Kind != TLineCode::Setting) continue;
      if (std::exchange(scratch.Met[code.Key], scratch.Stamp) == scratch.Stamp)
        line->Size |= LeftOutBit;
    }
  }

  void KeepLines(std::string_view text, const TRunScratch& scratch) {
    constexpr size_t Step = 32;  // a short line is copied in one step of this size
    const char* const readable = Source.data() + Source.size();
    size_t room = Step;
    size_t count = 0;
    for (const TRunScratch::TFound& line : scratch.Lines)
      if (!(line.Size & LeftOutBit)) {
        room += Indent + line.Size;
        ++count;
      }
    Bytes.reset(new char[room]);
    Lines.reserve(count);
    char* out = Bytes.get();
    for (const TRunScratch::TFound& found : scratch.Lines) {
      if (found.Size & LeftOutBit) continue;
      const char* const line = text.data() + found.Begin;
      std::memset(out, ' ', Indent);
      out += Indent;
      const bool step = found.Size <= Step && readable - line >= ptrdiff_t{Step};
      std::memcpy(out, line, step ? Step : found.Size);
      out += found.Size;
      Lines.push_back({static_cast<uint32_t>(Indent + found.Size), found.Code});
    }
    Used = static_cast<size_t>(out - Bytes.get());
  }
};

}  // namespace

// The pieces in the routing's order; any thread takes the next one not read yet. The thread
// that hands them over reads pieces too while too many wait, so that few file texts are held.
// Dropped: the routing was given up.
struct TDoublesOfRuns::TState : TPieceThreads {
  TState(std::string_view lineEnd, size_t limit, size_t piece, size_t threads)
      : LineEnd(lineEnd), Limit(limit), Piece(piece), Threads(threads) {}

  const std::string LineEnd;
  const size_t Limit;
  const size_t Piece;
  const size_t Threads;          // 0: what the machine gives
  std::deque<TRunPiece> Pieces;  // references to them stay valid as more are added
  size_t NextPiece = 0;
  size_t Waiting = 0;                // bytes of the pieces not taken yet
  size_t Added = 0;                  // bytes of every piece added
  std::atomic<size_t> SizeRead{0};   // what the limit counts of the pieces read
  std::string Own;                   // the router's own lines since the last run, each with LF
  size_t OwnSize = 0;                // what the limit counts of them
  std::atomic<bool> GaveUp{false};   // a piece may define an alias, or reading one failed
  std::vector<TKeyMap> Maps;         // one a thread that reads: the caller's first
  std::vector<TRunScratch> Scratch;  // one a thread, as Maps
  bool Started = false;              // whether threads were asked for
  size_t Readers = 1;                // the threads that read, the caller's among them

  // The next piece to read, or none when no more will come (or none waits, when not waiting).
  TRunPiece* Take(bool wait) {
    std::unique_lock lock(Mutex);
    for (;;) {
      if (Failure || Dropped) return nullptr;
      if (NextPiece < Pieces.size()) {
        TRunPiece& piece = Pieces[NextPiece++];
        Waiting -= piece.To - piece.From;
        return &piece;
      }
      if (Complete || !wait) return nullptr;
      Wake.wait(lock);
    }
  }

  void Read(TRunPiece& piece, uint32_t coder) {
    try {
      if (!piece.Read(Maps[coder], Scratch[coder], coder)) {
        GaveUp.store(true, std::memory_order_relaxed);
        Drop();
        return;
      }
      SizeRead.fetch_add(piece.Size, std::memory_order_relaxed);
    } catch (...) {
      GaveUp.store(true, std::memory_order_relaxed);  // no memory: the router need not go on
      Fail();
    }
  }

  void Work(uint32_t coder) {
    while (TRunPiece* piece = Take(true)) Read(*piece, coder);
  }

  void Add(TRunPiece piece) {
    {
      const std::lock_guard lock(Mutex);
      Waiting += piece.To - piece.From;
      Added += piece.To - piece.From;
      Pieces.push_back(std::move(piece));
    }
    Wake.notify_one();
    StartThreads();
    // Threads of their own, or none, keep up with the router only so far.
    const size_t most = (Workers.size() + 1) * 4 * Piece;
    while (WaitingBytes() > most) {
      TRunPiece* const next = Take(false);
      if (!next) break;
      Read(*next, 0);
    }
  }

  size_t WaitingBytes() {
    const std::lock_guard lock(Mutex);
    return Waiting;
  }

  // Threads besides the caller's once the routing has several pieces: as many as there are
  // processors to share them, up to eight.
  void StartThreads() {
    if (Started || Added < 4 * Piece) return;
    Started = true;
    const size_t threads = ThreadsFor(SIZE_MAX, Piece, Threads);
    Maps.resize(threads);
    Scratch.resize(threads);
    LaunchThreads(Workers, threads - 1,
                  [this](size_t coder) { Work(static_cast<uint32_t>(coder)); });
    Readers = Workers.size() + 1;
  }

  void FlushOwnLines() {
    if (Own.empty()) return;
    auto owner = std::make_shared<const std::string>(std::move(Own));
    Own.clear();
    OwnSize = 0;  // counted once the piece is read
    const std::string_view text = *owner;
    Add(TRunPiece::Of(std::move(owner), text, 0, text.size(), 0));
  }

  std::string Effective();
  std::string JoinKept();
};

TDoublesOfRuns::TDoublesOfRuns(std::string_view lineEnd, size_t limit, size_t piece, size_t threads)
    : State(std::make_unique<TState>(lineEnd, limit, piece, threads)) {
  State->Maps.resize(1);
  State->Scratch.resize(1);
}

TDoublesOfRuns::~TDoublesOfRuns() {
  State->Drop();
  State->Stop();
}

void TDoublesOfRuns::AddRun(std::shared_ptr<const std::string> owner, std::string_view text,
                            size_t from, size_t to, size_t indent) {
  if (from >= to) return;
  State->FlushOwnLines();
  // A long run is cut where a line begins: after a line break, a CR LF taken whole.
  const std::string_view run = text.substr(0, to);
  while (to - from > State->Piece) {
    size_t cut = run.find_first_of("\r\n", from + State->Piece);
    if (cut == std::string_view::npos) break;
    cut = AfterLineBreak(run, cut);
    if (cut >= to) break;
    State->Add(TRunPiece::Of(owner, text, from, cut, indent));
    from = cut;
  }
  State->Add(TRunPiece::Of(std::move(owner), text, from, to, indent));
}

// The lines of its own go as pieces of their own as well, so that a routing of nothing else
// (a file that executes thousands of missing files) is bounded as any other.
void TDoublesOfRuns::AddLine(std::string_view line, size_t indent) {
  State->Own.append(indent, ' ').append(line).append(1, '\n');
  State->OwnSize += RoutingLineSize(indent, line.size());
  if (State->Own.size() >= State->Piece) State->FlushOwnLines();
}

size_t TDoublesOfRuns::ThreadsUsed() const { return State->Readers; }

bool TDoublesOfRuns::GivesUp() const {
  return State->GaveUp.load(std::memory_order_relaxed) ||
         State->SizeRead.load(std::memory_order_relaxed) + State->OwnSize > State->Limit + 2;
}

std::optional<std::string> TDoublesOfRuns::Finish() {
  State->FlushOwnLines();
  {
    const std::lock_guard lock(State->Mutex);
    State->Complete = true;
  }
  State->Wake.notify_all();
  State->Work(0);  // this thread reads what is left too
  State->Stop();
  if (State->Failure) std::rethrow_exception(State->Failure);
  // The routing's first line has no line end before it.
  size_t size = 0;
  bool any = false;
  for (const TRunPiece& piece : State->Pieces) {
    size += piece.Size;
    any |= piece.Size != 0;
  }
  if (any) size -= 2;
  if (size > State->Limit || State->GaveUp) return std::nullopt;
  return State->Effective();
}

// One walk from the last line up over the codes, each map's keys numbered anew in the walk's,
// decides the lines that stay; they are joined in their order.
std::string TDoublesOfRuns::TState::Effective() {
  TDoublesWalk walk(std::string_view{}, false);
  std::vector<std::vector<uint32_t>> walkKeys(Maps.size());
  for (size_t map = 0; map < Maps.size(); ++map) {
    walkKeys[map].assign(Maps[map].Keys(), 0);
    Maps[map].ForEachKey([&](TKeySpace space, std::string_view bytes, uint32_t id) {
      walkKeys[map][id] = walk.IdOf(space, bytes);
    });
  }
  bool any = false;
  for (auto piece = Pieces.rbegin(); piece != Pieces.rend(); ++piece) {
    const std::vector<uint32_t>& keys = walkKeys[piece->Coder];
    size_t end = piece->Used;
    for (auto line = piece->Lines.rbegin(); line != piece->Lines.rend(); ++line) {
      end -= line->Size;
      const TLineCode code = TLineCode::Unpacked(line->Code).Renumbered(keys);
      if (!walk.KeepsCoded(code, piece->Text().substr(end, line->Size), 0, !any)) continue;
      any = true;
      piece->KeptBytes += line->Size;
      ++piece->KeptLines;
      line->Size |= TRunPiece::KeptBit;
    }
  }
  return JoinKept();
}

// The lines that stay, joined: each piece's go to their place on a thread of their own when
// the text is large.
std::string TDoublesOfRuns::TState::JoinKept() {
  size_t size = 0;
  std::vector<size_t> at;  // where each piece's lines go, the line end before them included
  at.reserve(Pieces.size());
  for (const TRunPiece& piece : Pieces) {
    at.push_back(size);
    if (piece.KeptLines != 0) size += piece.KeptBytes + piece.KeptLines * LineEnd.size();
  }
  if (size == 0) return {};
  std::string text(size - LineEnd.size(), '\0');
  // Every place but the first is where a line end goes, one before the text's start.
  char* const out = text.data() - LineEnd.size();
  const auto copy = [&](size_t piece) {
    if (Pieces[piece].KeptLines != 0)
      Pieces[piece].CopyKept(at[piece] == 0 ? out + LineEnd.size() : out + at[piece], LineEnd,
                             at[piece] == 0);
  };
  const size_t threads = ThreadsFor(text.size(), Piece, Threads);
  if (threads < 2) {
    for (size_t piece = 0; piece < Pieces.size(); ++piece) copy(piece);
    return text;
  }
  std::atomic<size_t> next{0};
  const auto work = [&] {
    for (size_t piece; (piece = next.fetch_add(1)) < Pieces.size();) copy(piece);
  };
  std::vector<std::thread> helpers;
  LaunchThreads(helpers, threads - 1, [&work](size_t) { work(); });
  work();
  for (std::thread& helper : helpers) helper.join();
  return text;
}
