// DeleteDoubles of pieces: each read and coded on whichever thread takes it, settled in order
// under a cursor, then one walk from the last line up and one join of the lines that stay.
#include "core/effective/UDoublesOfPieces.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "core/effective/UDoublesWalk.h"
#include "core/effective/UKeyMap.h"
#include "core/effective/ULineCode.h"
#include "core/effective/UPieceThreads.h"
#include "core/text/UConst.h"
#include "core/text/ULineReader.h"
#include "core/text/UServerLine.h"

namespace {

constexpr size_t NoPiece = SIZE_MAX;
// A short line is copied in one step of this size; a piece's bytes have that room past them.
constexpr size_t Step = 32;
// In a line's Size, above its bytes: its own leading spaces, up to two (three: more), so that
// the walk knows its level of indentation without reading it; the top bit: the walk keeps it.
constexpr uint32_t SpacesShift = 29;
constexpr uint32_t SizeMask = (uint32_t{1} << SpacesShift) - 1;
constexpr uint32_t KeptBit = uint32_t{1} << 31;

// A line's own leading spaces as its Size holds them.
uint32_t SpacesBits(const char* line, size_t size) {
  uint32_t spaces = 0;
  while (spaces < 3 && spaces < size && line[spaces] == ' ') ++spaces;
  return spaces << SpacesShift;
}

// What a thread keeps from one piece to the next while it reads: each line found in the
// piece, and for each key the last piece in which it was met.
struct TScratch {
  static constexpr uint32_t LeftOutBit = uint32_t{1} << 31;  // in a found line's Size

  struct TFound {
    uint32_t Begin;   // after the piece's start
    uint32_t Size;    // with the mark of a line left out
    uint32_t Code;    // a TLineCode, packed
    uint32_t Number;  // among the piece's lines, empty ones included
  };
  std::vector<TFound> Lines;
  std::vector<uint32_t> Met;  // by key: the stamp of the piece that last met it
  uint32_t Stamp = 0;
};

// How a piece is read: its lines coded, those a later line of the piece overrides left out;
// or in full, every line kept for the walk that follows aliases.
enum class TReading : uint8_t { Coded, Full };

// A range of lines: a run of a routing's file (or of the router's own lines), or of a text.
struct TPiece {
  enum TKind : uint8_t { Run, Text };

  std::shared_ptr<const std::string> Owner;  // a run's source, kept until the piece settles
  std::string_view Source;                   // readable up to its end
  size_t From = 0;
  size_t To = 0;
  TLineOrigin First;  // a run: where its first line comes from
  uint32_t Indent = 0;
  uint32_t Files = 0;  // with origins: the files opened before its lines
  TKind Kind = Run;
  bool Counted = true;  // the limit counts its lines

  // What reading it found.
  bool Done = false;   // read (under the lock)
  bool Alias = false;  // the letters of "alias" appear in its lines
  TReading Reading = TReading::Coded;
  uint32_t Coder = 0;  // the map its keys are numbered in
  size_t Size = 0;     // what the routing's limit counts of its lines

  // A line's size (with its own leading spaces and the walk's mark of a line that stays) and
  // code. A run's lines lie one after another in Bytes, indented, with no line end; a text's
  // in the text, where Begins (after From) tells.
  struct TLine {
    uint32_t Size;
    uint32_t Code;
    size_t Bytes() const { return Size & SizeMask; }
    bool Kept() const { return (Size & KeptBit) != 0; }
    // Its level of indentation in a piece of this indentation, or LevelUnknown.
    size_t Level(size_t indent) const {
      const uint32_t spaces = (Size >> SpacesShift) & 3;
      return spaces < 3 ? (indent + spaces) / 2 : TDoublesWalk::LevelUnknown;
    }
  };
  std::vector<TLine> Lines;
  std::unique_ptr<char[]> Bytes;  // with room for a copy's fixed step past the last line
  size_t Used = 0;
  // Where lines lie or come from, for the pieces that note it.
  struct TPlaces {
    std::vector<TLineOrigin> Given;    // the router's own lines: where each comes from
    std::vector<TLineOrigin> Origins;  // a run's, when asked for: each line's in Lines
    std::vector<uint32_t> Begins;      // a text's: each line's place after From
  };
  std::unique_ptr<TPlaces> Places;
  size_t KeptBytes = 0;  // of the lines that stay, and their number
  size_t KeptLines = 0;

  // Where line `number` of the piece (empty lines counted) comes from.
  TLineOrigin OriginOf(uint32_t number) const {
    if (Places && !Places->Given.empty()) {
      const std::vector<TLineOrigin>& given = Places->Given;
      return number < given.size() ? given[number] : given.back();
    }
    return {First.File, First.Line + number};
  }

  const char* Readable() const {
    return Kind == Run ? Bytes.get() + Used + Step : Source.data() + Source.size();
  }

  // Line k of Lines, given where the next one ends (a run's lines lie one after another).
  std::string_view LineAt(size_t k, size_t& end) const {
    const size_t size = Lines[k].Bytes();
    if (Kind == Text) return {Source.data() + From + Places->Begins[k], size};
    end -= size;
    return {Bytes.get() + end, size};
  }

  void Forget() {
    Alias = false;
    Size = 0;
    Lines = {};
    Bytes.reset();
    Used = 0;
    if (Places) {
      Places->Origins = {};
      Places->Begins = {};
    }
  }

  // Reads the lines, forgetting what an earlier reading found. Coded reading becomes full
  // reading where the letters of "alias" appear.
  void Read(TKeyMap& keys, TScratch& scratch, uint32_t coder, TReading reading, bool origins) {
    Forget();
    Coder = coder;
    const std::string_view lines = Source.substr(From, std::min(To, Source.size()) - From);
    Alias = FindAliasWord(lines, 0) != std::string_view::npos;
    Reading = Alias ? TReading::Full : reading;
    if (Kind == Text) {
      ReadText(keys);
      return;
    }
    FindLines(keys, scratch);
    if (Reading == TReading::Coded) LeaveOutOverridden(keys, scratch);
    KeepLines(scratch, origins);
  }

  // Where the first line that takes what the limit counts past budget begins, and where it
  // comes from; To when every line fits.
  std::pair<size_t, TLineOrigin> FirstLinePast(size_t budget) const {
    const std::string_view text = Source.substr(0, To);
    TLineBreaks breaks(text);
    size_t size = 0;
    uint32_t number = 0;
    for (size_t begin = From; begin < To; ++number) {
      const size_t end = breaks.Next(begin);
      if (end > begin && Counted) {
        size += RoutingLineSize(Indent, end - begin);
        if (size > budget) return {begin, OriginOf(number)};
      }
      if (end == To) break;
      begin = AfterLineBreak(text, end);
    }
    return {To, {}};
  }

  // Copies the lines that stay, each after lineEnd but the very first, to out; answers where
  // the copy ends.
  char* CopyKept(char* out, std::string_view lineEnd, bool first) const {
    size_t end = Used;
    const auto copy = [&](std::string_view line) {
      if (!first) {
        std::memcpy(out, lineEnd.data(), lineEnd.size());
        out += lineEnd.size();
      }
      first = false;
      std::memcpy(out, line.data(), line.size());
      out += line.size();
    };
    if (Kind == Text) {
      for (size_t k = 0; k < Lines.size(); ++k)
        if (Lines[k].Kept()) copy(LineAt(k, end));
      return out;
    }
    const char* line = Bytes.get();
    for (const TLine& coded : Lines) {
      const size_t size = coded.Bytes();
      if (coded.Kept()) copy({line, size});
      line += size;
    }
    return out;
  }

  // Calls kept(line, k) for each line k that stays, in order.
  template <typename F>
  void ForEachKept(F&& kept) const {
    const char* line = Bytes.get();
    size_t end = Used;
    for (size_t k = 0; k < Lines.size(); ++k) {
      const size_t size = Lines[k].Bytes();
      if (Lines[k].Kept()) kept(Kind == Text ? LineAt(k, end) : std::string_view(line, size), k);
      line += size;
    }
  }

 private:
  // A text's lines as LineAt gives them, from a line's start.
  void ReadText(TKeyMap& keys) {
    if (From > Source.size()) return;  // a piece past the last line
    TLineReader reader(Source, TLineReader::TRules::LineAtRules, From);
    const char* const readable = Source.data() + Source.size();
    // Room for lines of eight bytes on average, reserved and so touched only as used.
    const size_t room = (std::min(To, Source.size()) - From) / 8 + 1;
    Lines.reserve(room);
    if (!Places) Places = std::make_unique<TPlaces>();
    std::vector<uint32_t>& begins = Places->Begins;
    begins.reserve(room);
    for (std::string_view line; reader.Next(line);) {
      const auto begin = static_cast<size_t>(line.data() - Source.data());
      if (begin >= To) break;
      const uint32_t code = Reading == TReading::Coded ? CodeOf(line, keys, readable).Packed() : 0;
      Lines.push_back(
          {static_cast<uint32_t>(line.size()) | SpacesBits(line.data(), line.size()), code});
      begins.push_back(static_cast<uint32_t>(begin - From));
    }
  }

  // A run's lines as the router would write them: empty lines add nothing, comment lines
  // count towards the limit but are left out.
  void FindLines(TKeyMap& keys, TScratch& scratch) {
    const std::string_view text = Source.substr(0, To);
    const char* const readable = Source.data() + Source.size();
    const bool coded = Reading == TReading::Coded;
    scratch.Lines.clear();
    TLineBreaks breaks(text);
    uint32_t number = 0;
    for (size_t begin = From; begin < To; ++number) {
      const size_t end = breaks.Next(begin);
      const std::string_view line = text.substr(begin, end - begin);
      if (!line.empty()) {
        if (Counted) Size += RoutingLineSize(Indent, line.size());
        if (!IsCommentLine(line)) {
          const uint32_t code = coded ? CodeOf(line, keys, readable).Packed() : 0;
          scratch.Lines.push_back({static_cast<uint32_t>(begin - From),
                                   static_cast<uint32_t>(line.size()), code, number});
        }
      }
      if (end == To) break;
      begin = AfterLineBreak(text, end);
    }
  }

  // From the last line up: a setting met again later in the piece goes. A mark stays for the
  // walk: a header repeated later may still be needed by a line of its block.
  static void LeaveOutOverridden(const TKeyMap& keys, TScratch& scratch) {
    if (++scratch.Stamp == 0) {
      std::fill(scratch.Met.begin(), scratch.Met.end(), 0);
      scratch.Stamp = 1;
    }
    if (scratch.Met.size() < keys.Keys()) scratch.Met.resize(keys.Keys(), 0);
    for (auto line = scratch.Lines.rbegin(); line != scratch.Lines.rend(); ++line) {
      const TLineCode code = TLineCode::Unpacked(line->Code);
      if (code.Kind != TLineCode::Setting) continue;
      if (std::exchange(scratch.Met[code.Key], scratch.Stamp) == scratch.Stamp)
        line->Size |= TScratch::LeftOutBit;
    }
  }

  void KeepLines(const TScratch& scratch, bool origins) {
    const char* const readable = Source.data() + Source.size();
    size_t room = Step;
    size_t count = 0;
    for (const TScratch::TFound& line : scratch.Lines)
      if (!(line.Size & TScratch::LeftOutBit)) {
        room += Indent + line.Size;
        ++count;
      }
    Bytes.reset(new char[room]);
    Lines.reserve(count);
    std::vector<TLineOrigin>* kept = nullptr;
    if (origins) {
      if (!Places) Places = std::make_unique<TPlaces>();
      kept = &Places->Origins;
      kept->reserve(count);
    }
    char* out = Bytes.get();
    for (const TScratch::TFound& found : scratch.Lines) {
      if (found.Size & TScratch::LeftOutBit) continue;
      const char* const line = Source.data() + From + found.Begin;
      std::memset(out, ' ', Indent);
      out += Indent;
      const bool step = found.Size <= Step && readable - line >= ptrdiff_t{Step};
      std::memcpy(out, line, step ? Step : found.Size);
      out += found.Size;
      Lines.push_back(
          {static_cast<uint32_t>(Indent + found.Size) | SpacesBits(line, found.Size), found.Code});
      if (kept) kept->push_back(OriginOf(found.Number));
    }
    Used = static_cast<size_t>(out - Bytes.get());
  }
};

}  // namespace

// The pieces in order; any thread takes the next one not read yet. The thread that hands them
// over reads pieces too while too many wait, so that few sources are held. As pieces are read,
// the cursor settles them in order.
struct TDoublesOfPieces::TState : TPieceThreads {
  explicit TState(const TSettings& settings)
      : LineEnd(settings.LineEnd),
        Allowed(settings.Limit > SIZE_MAX - 2 ? SIZE_MAX : settings.Limit + 2),
        Origins(settings.Origins),
        Piece(std::max<size_t>(1, settings.Piece)),
        Threads(settings.Threads) {}

  const std::string LineEnd;
  // What the limit counts of the pieces at most: the routing's first line has no line break
  // before it.
  const size_t Allowed;
  const bool Origins;
  const size_t Piece;
  const size_t Threads;       // 0: what the machine gives
  std::deque<TPiece> Pieces;  // references to them stay valid as more are added
  size_t NextPiece = 0;
  size_t Waiting = 0;  // bytes of the pieces not taken yet
  size_t Added = 0;    // bytes of every piece added
  std::string Own;     // the router's own lines since the last run, each with LF
  std::vector<TLineOrigin> OwnOrigins;
  size_t Files = 0;  // with origins: the files opened so far
  // Settled: the pieces before Cursor, read and within the limit; Counted is what the limit
  // counts of them.
  size_t Cursor = 0;
  size_t Counted = 0;
  size_t Cut = NoPiece;        // the piece the limit cuts
  size_t AliasFrom = NoPiece;  // the first piece with the letters of "alias"
  std::atomic<bool> GaveUp{false};
  std::vector<TKeyMap> Maps;      // one a thread that reads: the caller's first
  std::vector<TScratch> Scratch;  // one a thread, as Maps
  bool Started = false;           // whether threads were asked for
  size_t Readers = 1;             // the threads that read, the caller's among them

  // The next piece to read and how, or none when no more will come (or none waits, when not
  // waiting). Past the first piece with alias letters, pieces are read in full.
  struct TTaken {
    TPiece* Piece;  // taken under the lock: the deque may grow meanwhile
    size_t Index;
    TReading Reading;
  };
  std::optional<TTaken> Take(bool wait) {
    std::unique_lock lock(Mutex);
    for (;;) {
      if (Failure || Dropped) return std::nullopt;
      if (NextPiece < Pieces.size()) {
        const size_t index = NextPiece++;
        TPiece& piece = Pieces[index];
        Waiting -= piece.To - piece.From;
        return TTaken{&piece, index, AliasFrom < index ? TReading::Full : TReading::Coded};
      }
      if (Complete || !wait) return std::nullopt;
      Wake.wait(lock);
    }
  }

  void Read(const TTaken& taken, uint32_t coder) {
    TPiece& piece = *taken.Piece;
    const size_t index = taken.Index;
    try {
      piece.Read(Maps[coder], Scratch[coder], coder, taken.Reading, Origins);
    } catch (...) {
      GaveUp.store(true, std::memory_order_relaxed);  // no memory: the router need not go on
      Fail();
      return;
    }
    std::vector<std::shared_ptr<const std::string>> settled;
    bool cut = false;
    try {
      const std::lock_guard lock(Mutex);
      piece.Done = true;
      if (piece.Alias) AliasFrom = std::min(AliasFrom, index);
      cut = Settle(settled);
    } catch (...) {
      // No memory for the list of sources to let go: on a thread of its own, an exception
      // would end the program.
      GaveUp.store(true, std::memory_order_relaxed);
      Fail();
      return;
    }
    if (cut) Wake.notify_all();
    // The sources go here, outside the lock.
  }

  // Moves the cursor over the pieces read in order; a settled piece's source goes to settled,
  // unless the piece is to be read again in full. True when the limit cuts the piece at the
  // cursor: the pieces after it are of no use.
  bool Settle(std::vector<std::shared_ptr<const std::string>>& settled) {
    while (Cut == NoPiece && Cursor < Pieces.size() && Pieces[Cursor].Done) {
      TPiece& piece = Pieces[Cursor];
      if (piece.Size > Allowed - Counted) {
        Cut = Cursor;
        Dropped = true;
        GaveUp.store(true, std::memory_order_relaxed);
        return true;
      }
      Counted += piece.Size;
      if (!(AliasFrom < Cursor && piece.Reading == TReading::Coded))
        settled.push_back(std::move(piece.Owner));
      ++Cursor;
    }
    return false;
  }

  void Work(uint32_t coder) {
    while (const auto next = Take(true)) Read(*next, coder);
  }

  void Add(TPiece piece) {
    {
      const std::lock_guard lock(Mutex);
      Waiting += piece.To - piece.From;
      Added += piece.To - piece.From;
      piece.Files = static_cast<uint32_t>(Files);
      Pieces.push_back(std::move(piece));
    }
    Wake.notify_one();
    if (!Started && Added >= 4 * Piece) StartThreads(ThreadsFor(SIZE_MAX, Piece, Threads));
    // Threads of their own, or none, keep up with the router only so far.
    const size_t most = (Workers.size() + 1) * 4 * Piece;
    while (WaitingBytes() > most) {
      const auto next = Take(false);
      if (!next) break;
      Read(*next, 0);
    }
  }

  size_t WaitingBytes() {
    const std::lock_guard lock(Mutex);
    return Waiting;
  }

  // Threads besides the caller's, up to threads in all.
  void StartThreads(size_t threads) {
    Started = true;
    if (threads < 2) return;
    Maps.resize(threads);
    Scratch.resize(threads);
    LaunchThreads(Workers, threads - 1,
                  [this](size_t coder) { Work(static_cast<uint32_t>(coder)); });
    Readers = Workers.size() + 1;
  }

  static TPiece RunOf(std::shared_ptr<const std::string> owner, std::string_view source,
                      size_t from, size_t to, size_t indent, TLineOrigin first) {
    TPiece piece;
    piece.Owner = std::move(owner);
    piece.Source = source;
    piece.From = from;
    piece.To = to;
    piece.Indent = static_cast<uint32_t>(indent);
    piece.First = first;
    return piece;
  }

  void FlushOwnLines(bool counted = true) {
    if (Own.empty()) return;
    auto owner = std::make_shared<const std::string>(std::move(Own));
    Own.clear();
    const std::string_view text = *owner;
    TPiece piece = RunOf(std::move(owner), text, 0, text.size(), 0, {});
    if (!OwnOrigins.empty()) {
      piece.Places = std::make_unique<TPiece::TPlaces>();
      piece.Places->Given = std::move(OwnOrigins);
      OwnOrigins.clear();
    }
    piece.Counted = counted;
    Add(std::move(piece));
  }

  void ContinueAfterCut();
  void ReadTailInFull();
  std::vector<TAliasRun> TailAliasRuns(size_t firstIndex) const;
  void Walk();
  std::string JoinKept();
  void StreamKept(const TKeptStream& stream);
  void NoteKept(TDoublesOfPiecesResult& result) const;
};

TDoublesOfPieces::TDoublesOfPieces(const TSettings& settings)
    : State(std::make_unique<TState>(settings)) {
  State->Maps.resize(1);
  State->Scratch.resize(1);
}

TDoublesOfPieces::~TDoublesOfPieces() {
  State->Drop();
  State->Stop();
}

// A line's place in its piece and its size are kept in 32 bits (a size's top three bits hold
// its own leading spaces and the mark of a line that stays: a run's lines, of files of at most
// 256 MiB, fit too), and its key's number, below the number of lines, in the 29 bits a code
// holds.
bool TDoublesOfPieces::Fits(std::string_view text) { return text.size() < (size_t{1} << 29); }

void TDoublesOfPieces::AddRun(std::shared_ptr<const std::string> owner, std::string_view text,
                              size_t from, size_t to, size_t indent, TLineOrigin first) {
  if (from >= to) return;
  State->FlushOwnLines();
  // A long run is cut where a line begins: after a line break, a CR LF taken whole. With
  // origins, the line breaks before the cut tell where the next piece's first line is.
  const std::string_view run = text.substr(0, to);
  while (to - from > State->Piece) {
    size_t cut = run.find_first_of("\r\n", from + State->Piece);
    if (cut == std::string_view::npos) break;
    cut = AfterLineBreak(run, cut);
    if (cut >= to) break;
    State->Add(TState::RunOf(owner, text, from, cut, indent, first));
    if (State->Origins) {
      TLineBreaks breaks(run);
      for (size_t at = breaks.Next(from); at < cut; at = breaks.Next(AfterLineBreak(run, at)))
        ++first.Line;
    }
    from = cut;
  }
  State->Add(TState::RunOf(std::move(owner), text, from, to, indent, first));
}

// The lines of its own go as pieces of their own as well, so that a routing of nothing else
// (a file that executes thousands of missing files) is bounded as any other.
void TDoublesOfPieces::AddLine(std::string_view line, size_t indent, TLineOrigin origin) {
  State->Own.append(indent, ' ').append(line).append(1, '\n');
  if (State->Origins) State->OwnOrigins.push_back(origin);
  if (State->Own.size() >= State->Piece) State->FlushOwnLines();
}

void TDoublesOfPieces::AddFile() {
  State->FlushOwnLines();  // a piece's lines are of the files opened before it
  ++State->Files;
}

void TDoublesOfPieces::AddLastLine(std::string_view line, TLineOrigin origin) {
  State->FlushOwnLines();
  AddLine(line, 0, origin);
  State->FlushOwnLines(false);
}

bool TDoublesOfPieces::GivesUp() const { return State->GaveUp.load(std::memory_order_relaxed); }

void TDoublesOfPieces::AddText(std::string_view text) {
  State->StartThreads(ThreadsFor(text.size(), State->Piece, State->Threads));
  // Pieces end at the first line start a piece's size on; the last line may begin at the
  // text's end.
  for (size_t from = 0; from <= text.size();) {
    const size_t lf = from + State->Piece < text.size() ? text.find('\n', from + State->Piece)
                                                        : std::string_view::npos;
    const size_t to = lf == std::string_view::npos ? text.size() + 1 : lf + 1;
    TPiece piece;
    piece.Kind = TPiece::Text;
    piece.Source = text;
    piece.From = from;
    piece.To = to;
    piece.Counted = false;
    State->Add(std::move(piece));
    from = to;
  }
}

TDoublesOfPiecesResult TDoublesOfPieces::Finish(const TKeptStream& stream) {
  TState& state = *State;
  state.FlushOwnLines();
  {
    const std::lock_guard lock(state.Mutex);
    state.Complete = true;
  }
  state.Wake.notify_all();
  state.Work(0);  // this thread reads what is left too
  state.Stop();
  if (state.Failure) std::rethrow_exception(state.Failure);
  TDoublesOfPiecesResult result;
  result.Threads = state.Readers;
  result.Cut = state.Cut != NoPiece;
  result.Files = result.Cut ? state.Pieces[state.Cut].Files : state.Files;
  if (result.Cut) state.ContinueAfterCut();
  result.Aliases = state.AliasFrom != NoPiece;
  state.ReadTailInFull();
  state.Walk();
  if (stream.Write) {
    state.StreamKept(stream);
    return result;
  }
  result.Text = state.JoinKept();
  state.NoteKept(result);
  return result;
}

// The pieces after the cut go; the piece at the cut is read again from its source up to the
// line that does not fit, and the error line follows it, from that line.
void TDoublesOfPieces::TState::ContinueAfterCut() {
  while (Pieces.size() > Cut + 1) Pieces.pop_back();
  if (AliasFrom > Cut) AliasFrom = NoPiece;
  if (AliasFrom == Cut) AliasFrom = NoPiece;  // the letters may lie past the cut
  TPiece& piece = Pieces[Cut];
  const auto [end, origin] = piece.FirstLinePast(Allowed - Counted);
  piece.To = end;
  const auto reading = [this](size_t index) {
    return AliasFrom < index ? TReading::Full : TReading::Coded;
  };
  piece.Read(Maps[0], Scratch[0], 0, reading(Cut), Origins);
  if (piece.Alias) AliasFrom = std::min(AliasFrom, Cut);
  Own.assign(Const::RouteTooLarge).append(1, '\n');
  OwnOrigins.assign(1, origin);
  auto owner = std::make_shared<const std::string>(std::move(Own));
  Own.clear();
  const std::string_view text = *owner;
  TPiece& error = Pieces.emplace_back(RunOf(std::move(owner), text, 0, text.size(), 0, {}));
  error.Places = std::make_unique<TPiece::TPlaces>();
  error.Places->Given = std::move(OwnOrigins);
  OwnOrigins.clear();
  error.Read(Maps[0], Scratch[0], 0, reading(Pieces.size() - 1), Origins);
}

// The pieces from the first with alias letters on that were read coded, before that piece was
// known, are read again in full. A text's pieces hold every line either way.
void TDoublesOfPieces::TState::ReadTailInFull() {
  if (AliasFrom == NoPiece) return;
  for (size_t index = AliasFrom; index < Pieces.size(); ++index) {
    TPiece& piece = Pieces[index];
    if (piece.Kind == TPiece::Run && piece.Reading == TReading::Coded)
      piece.Read(Maps[0], Scratch[0], 0, TReading::Full, Origins);
  }
}

// The alias runs of the pieces read in full, their lines numbered from firstIndex on.
std::vector<TAliasRun> TDoublesOfPieces::TState::TailAliasRuns(size_t firstIndex) const {
  TAliasRunFinder finder;
  size_t index = firstIndex;
  for (size_t p = AliasFrom; p < Pieces.size(); ++p) {
    const TPiece& piece = Pieces[p];
    size_t end = piece.Used;
    // A run's lines lie one after another: the next begins where the one before ends.
    std::vector<std::string_view> lines(piece.Lines.size());
    for (size_t k = piece.Lines.size(); k-- > 0;) lines[k] = piece.LineAt(k, end);
    for (const std::string_view line : lines) finder.Line(line, index++);
  }
  return std::move(finder.Runs);
}

// One walk from the last line up: over the pieces read in full, following aliases; then over
// the codes of the pieces before them, each map's keys numbered anew in the walk's.
void TDoublesOfPieces::TState::Walk() {
  const size_t tail = AliasFrom == NoPiece ? Pieces.size() : AliasFrom;
  size_t index = 0;
  for (size_t p = 0; p < tail; ++p) index += Pieces[p].Lines.size();
  TDoublesWalk walk(tail < Pieces.size() ? TailAliasRuns(index) : std::vector<TAliasRun>{});
  for (size_t p = tail; p < Pieces.size(); ++p) index += Pieces[p].Lines.size();
  std::vector<std::vector<uint32_t>> walkKeys(Maps.size());
  for (size_t map = 0; map < Maps.size(); ++map) {
    walkKeys[map].assign(Maps[map].Keys(), 0);
    Maps[map].ForEachKey([&](TKeySpace space, std::string_view bytes, uint32_t id) {
      walkKeys[map][id] = walk.IdOf(space, bytes);
    });
  }
  bool any = false;
  for (size_t p = Pieces.size(); p-- > 0;) {
    TPiece& piece = Pieces[p];
    const bool coded = p < tail;
    const char* const readable = piece.Readable();
    size_t end = piece.Used;
    for (size_t k = piece.Lines.size(); k-- > 0;) {
      const std::string_view line = piece.LineAt(k, end);
      TPiece::TLine& at = piece.Lines[k];
      --index;
      const bool keeps =
          coded ? walk.KeepsCoded(TLineCode::Unpacked(at.Code).Renumbered(walkKeys[piece.Coder]),
                                  line, index, !any, at.Level(piece.Indent))
                : walk.Keeps(line, index, !any, readable);
      if (!keeps) continue;
      any = true;
      piece.KeptBytes += line.size();
      ++piece.KeptLines;
      at.Size |= KeptBit;
    }
  }
}

// The lines that stay, joined: each piece's go to their place on a thread of their own when
// the text is large.
std::string TDoublesOfPieces::TState::JoinKept() {
  size_t size = 0;
  std::vector<size_t> at;  // where each piece's lines go, the line end before them included
  at.reserve(Pieces.size());
  for (const TPiece& piece : Pieces) {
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

// The lines that stay, joined, to the stream in pieces of about a MiB, with their origins before
// them when the stream names the files; each piece's lines let go once written.
void TDoublesOfPieces::TState::StreamKept(const TKeptStream& stream) {
  constexpr size_t StreamPiece = size_t{1} << 20;
  std::string out;
  out.reserve(StreamPiece + (size_t{64} << 10));
  bool first = true;
  const auto flush = [&] {
    if (!out.empty()) stream.Write(out);
    out.clear();
  };
  for (TPiece& piece : Pieces) {
    if (piece.KeptLines == 0) {
      piece.Forget();
      continue;
    }
    if (!stream.Files) {
      // Copied whole, as the text's join would place it.
      const size_t at = out.size();
      out.resize(at + piece.KeptBytes + piece.KeptLines * LineEnd.size() -
                 (first ? LineEnd.size() : 0));
      piece.CopyKept(out.data() + at, LineEnd, first);
      first = false;
    } else {
      piece.ForEachKept([&](std::string_view line, size_t k) {
        if (!first) out.append(LineEnd);
        first = false;
        AppendOriginPrefix(out, *stream.Files, piece.Places->Origins[k]);
        out.append(line);
        if (out.size() >= StreamPiece) flush();
      });
    }
    if (out.size() >= StreamPiece) flush();
    piece.Forget();
  }
  flush();
}

// Where each line that stays comes from: a routing's origins, a text's line numbers.
void TDoublesOfPieces::TState::NoteKept(TDoublesOfPiecesResult& result) const {
  if (!Origins) return;
  size_t number = 0;
  for (const TPiece& piece : Pieces) {
    for (size_t k = 0; k < piece.Lines.size(); ++k) {
      if (!piece.Lines[k].Kept()) continue;
      if (piece.Kind == TPiece::Text)
        result.Kept.push_back(number + k);
      else
        result.Origins.push_back(piece.Places->Origins[k]);
    }
    number += piece.Lines.size();
  }
}
