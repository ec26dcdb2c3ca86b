// The read-ahead of DeleteDoubles: pieces of a megabyte coded on threads as the text grows,
// then one walk over their codes.
#include "core/effective/UDoublesAhead.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <utility>

#include "core/effective/UDeleteDoubles.h"
#include "core/effective/UDoublesWalk.h"
#include "core/effective/UKeyMap.h"
#include "core/effective/ULineCode.h"
#include "core/effective/UPieceThreads.h"
#include "core/text/ULineReader.h"
#include "core/text/UServerLine.h"

namespace {

// A piece of a text's lines, coded on a thread of its own: each line by its place, its size
// and its code, the keys numbered in the piece's own map.
struct TCodedPiece {
  static constexpr uint32_t KeptBit = uint32_t{1} << 31;  // in a line's Size, set by the walk

  struct TLine {
    uint32_t Begin;
    uint32_t Size;
    uint32_t Code;  // a TLineCode, packed
  };

  size_t Begin = 0;  // the lines that begin from here up to End
  size_t End = 0;
  std::vector<TLine> Lines;
  TKeyMap Keys;

  // False, having coded nothing, when an alias may be defined in the piece.
  bool Code(std::string_view text) {
    if (Begin > text.size()) return true;  // a piece past the last line
    if (FindAliasWord(text.substr(Begin, End - Begin), 0) != std::string_view::npos) return false;
    TLineReader reader(text, TLineReader::TRules::LineAtRules, Begin);
    const char* const readable = text.data() + text.size();
    // Room for lines of eight bytes on average, reserved and so touched only as used: the
    // codes never move while they grow.
    Lines.reserve((std::min(End, text.size()) - Begin) / 8 + 1);
    for (std::string_view line; reader.Next(line);) {
      const auto begin = static_cast<size_t>(line.data() - text.data());
      if (begin >= End) break;
      const TLineCode code = CodeOf(line, Keys, readable);
      Lines.push_back(
          {static_cast<uint32_t>(begin), static_cast<uint32_t>(line.size()), code.Packed()});
    }
    return true;
  }
};

// One walk from the last line up over the codes of the text's pieces, each piece's keys
// numbered anew in the walk's map, marks the lines that stay. Answers the size of the result,
// its lines joined by lineEnd.
size_t MarkKeptLines(std::string_view text, std::deque<TCodedPiece>& pieces,
                     std::string_view lineEnd, std::vector<size_t>* kept) {
  if (kept) kept->clear();
  TDoublesWalk walk(text, false);
  size_t index = 0;
  for (const TCodedPiece& piece : pieces) index += piece.Lines.size();
  bool any = false;
  size_t size = 0;
  std::vector<uint32_t> walkKeys;
  for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
    walkKeys.assign(piece->Keys.Keys(), 0);
    piece->Keys.ForEachKey([&](TKeySpace space, std::string_view bytes, uint32_t id) {
      walkKeys[id] = walk.IdOf(space, bytes);
    });
    for (auto line = piece->Lines.rbegin(); line != piece->Lines.rend(); ++line) {
      --index;
      const TLineCode code = TLineCode::Unpacked(line->Code).Renumbered(walkKeys);
      if (!walk.KeepsCoded(code, text.substr(line->Begin, line->Size), index, !any)) continue;
      size += (any ? lineEnd.size() : 0) + line->Size;
      any = true;
      line->Size |= TCodedPiece::KeptBit;
      if (kept) kept->push_back(index);
    }
  }
  if (kept) std::reverse(kept->begin(), kept->end());
  return size;
}

// The lines marked to stay, joined by lineEnd, written to out, which may be the text's own
// memory: kept lines then move towards the front, each followed by at least its line end's
// room.
void WriteKeptLines(const char* text, char* out, const std::deque<TCodedPiece>& pieces,
                    std::string_view lineEnd) {
  size_t written = 0;
  bool first = true;
  for (const TCodedPiece& piece : pieces)
    for (const TCodedPiece::TLine& line : piece.Lines) {
      if (!(line.Size & TCodedPiece::KeptBit)) continue;
      if (!first) {
        std::memcpy(out + written, lineEnd.data(), lineEnd.size());
        written += lineEnd.size();
      }
      first = false;
      const size_t size = line.Size & ~TCodedPiece::KeptBit;
      std::memmove(out + written, text + line.Begin, size);
      written += size;
    }
}

}  // namespace

// The pieces of the text are cut one after another, a megabyte each up to the next line's
// start, as the text is written; any thread takes the next one that can be cut. A piece keeps
// places in the text, not pointers into it, so the text may move between two pieces: while it
// moves (Moved), no piece is taken, and the writer waits until no thread reads one (Reading).
// Dropped: the text moved unannounced, or defines an alias.
struct TDoublesAhead::TState : TPieceThreads {
  explicit TState(size_t piece) : Piece(piece) {}

  const size_t Piece;
  size_t Readers = 1;     // the threads that read, the caller's among them
  std::string_view Text;  // as written so far
  std::deque<TCodedPiece> Pieces;
  size_t NextPiece = 0;  // where the next piece begins
  bool Moved = false;    // the text is moving: Text is not to be read until it is written again
  size_t Reading = 0;    // the threads reading a piece

  // The next piece to code and the text it lies in, or nothing when no more pieces will come.
  std::optional<std::pair<TCodedPiece*, std::string_view>> Next() {
    std::unique_lock lock(Mutex);
    for (;;) {
      if (Dropped || Failure || NextPiece > Text.size()) {
        if (Complete || Dropped || Failure) return std::nullopt;
      } else if (const std::optional<size_t> end = Moved ? std::nullopt : PieceEnd()) {
        TCodedPiece& piece = Pieces.emplace_back();
        piece.Begin = NextPiece;
        piece.End = *end;
        NextPiece = *end;
        ++Reading;
        if (NextPiece <= Text.size() && PieceEnd()) Wake.notify_one();  // another one is ready
        return std::pair{&piece, Text};
      }
      Wake.wait(lock);
    }
  }

  // Where the next piece ends: at the first line start a piece's size on, once written.
  std::optional<size_t> PieceEnd() const {
    if (Text.size() >= NextPiece + Piece) {
      const size_t lf = Text.find('\n', NextPiece + Piece);
      if (lf != std::string_view::npos) return lf + 1;
    }
    if (Complete) return Text.size() + 1;  // the last line may begin at the text's end
    return std::nullopt;
  }

  void Work() {
    while (const auto next = Next()) {
      bool coded = false;
      try {
        coded = next->first->Code(next->second);
      } catch (...) {
        Fail();
      }
      if (!coded) Drop();
      Read();
    }
  }

  // A piece is read: a writer waiting to move the text may go on once no thread reads.
  void Read() {
    bool last = false;
    {
      const std::lock_guard lock(Mutex);
      last = --Reading == 0 && Moved;
    }
    if (last) Wake.notify_all();
  }

  // Threads besides the caller's, as many as can be had up to count.
  void Start(size_t count) {
    LaunchThreads(Workers, count, [this](size_t) { Work(); });
    Readers = Workers.size() + 1;
  }
};

TDoublesAhead::TDoublesAhead(size_t piece, size_t threads) : Piece(piece), Threads(threads) {}

TDoublesAhead::~TDoublesAhead() {
  if (!State) return;
  State->Drop();
  State->Stop();
}

// A line's place and size are kept in 32 bits (a size's top bit marks a line that stays), and
// its key's number, below the number of lines, in the 29 bits a code holds.
bool TDoublesAhead::Fits(std::string_view text) { return text.size() < (size_t{1} << 29); }

void TDoublesAhead::Moving() {
  if (!State) return;
  std::unique_lock lock(State->Mutex);
  State->Moved = true;
  State->Wake.wait(lock, [this] { return State->Reading == 0; });
}

void TDoublesAhead::Written(std::string_view text) {
  if (!State) {
    // Threads only for a text large enough to share out; the writer keeps one processor.
    if (text.size() < 4 * Piece || !Fits(text)) return;
    const size_t threads = ThreadsFor(SIZE_MAX, Piece, Threads);
    if (threads < 2) return;
    State = std::make_unique<TState>(Piece);
    State->Text = text;
    State->Start(threads - 1);
    return;
  }
  bool dropped = false;
  {
    const std::lock_guard lock(State->Mutex);
    dropped = text.empty() || (!State->Moved && State->Text.data() != text.data()) || !Fits(text);
    State->Moved = false;
    if (dropped) {
      State->Dropped = true;
    } else {
      State->Text = text;
      // A thread is woken only when a piece can be cut, one at a time.
      if (State->NextPiece > text.size() || !State->PieceEnd()) return;
    }
  }
  if (dropped)
    State->Wake.notify_all();
  else
    State->Wake.notify_one();
}

void TDoublesAhead::Complete(std::string_view text) {
  if (!State) {
    // Nothing was read ahead: a text of several pieces is read on threads now.
    const size_t threads = ThreadsFor(text.size(), Piece, Threads);
    if (threads < 2 || !Fits(text)) return;
    State = std::make_unique<TState>(Piece);
    State->Text = text;
    State->Start(threads - 1);
  }
  {
    const std::lock_guard lock(State->Mutex);
    if (State->Text.data() != text.data() || !Fits(text))
      State->Dropped = true;
    else
      State->Text = text;
    State->Complete = true;
  }
  State->Wake.notify_all();
  State->Work();  // this thread reads what is left too
  State->Stop();
  if (State->Failure) std::rethrow_exception(State->Failure);
}

std::string TDoublesAhead::Finish(std::string&& text, std::vector<size_t>* kept,
                                  std::string_view lineEnd) {
  if (ThreadsUsed() < 2 || !FitsInPlace(text, lineEnd))
    return DeleteDoublesOnOneThread(std::move(text), kept, lineEnd);
  const size_t size = MarkKeptLines(text, State->Pieces, lineEnd, kept);
  WriteKeptLines(text.data(), text.data(), State->Pieces, lineEnd);
  text.resize(size);
  return std::move(text);
}

std::string TDoublesAhead::FinishCopy(std::string_view text, std::vector<size_t>* kept,
                                      std::string_view lineEnd) {
  if (ThreadsUsed() < 2) return DeleteDoubles(text, kept, lineEnd);
  std::string result(MarkKeptLines(text, State->Pieces, lineEnd, kept), '\0');
  WriteKeptLines(text.data(), result.data(), State->Pieces, lineEnd);
  return result;
}

size_t TDoublesAhead::ThreadsUsed() const {
  return State && State->Complete && !State->Dropped ? State->Readers : 1;
}

std::string DeleteDoubles(std::string&& text, std::vector<size_t>* kept, std::string_view lineEnd) {
  if (!FitsInPlace(text, lineEnd)) return DeleteDoubles(std::string_view(text), kept, lineEnd);
  TDoublesAhead ahead;
  ahead.Complete(text);
  return ahead.Finish(std::move(text), kept, lineEnd);
}
