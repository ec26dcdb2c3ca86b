// Expands "exec" includes into the routing text, within a depth and a size limit.
#include "core/route/URouteCfg.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "core/text/UConst.h"
#include "core/text/UCustomString.h"
#include "core/text/ULineReader.h"
#include "core/text/UServerLine.h"
#include "core/text/UTxtFile.h"

namespace {

// The few functions of the builder's quick path, called for every line, are inlined where
// the compiler allows it to be asked.
#if defined(__GNUC__)
#define VOSTREL_INLINE [[gnu::always_inline]] inline
#else
#define VOSTREL_INLINE inline
#endif

// A sink takes the output in pieces of about this size.
constexpr size_t SinkPiece = size_t{1} << 20;
// The room a routing starts in.
constexpr size_t FirstRoom = size_t{1} << 20;

// Bytes that may always be written past a line in the output, and read past its head in
// LineStart: short pieces are copied in steps of a fixed size.
constexpr size_t CopyStep = 32;

// Copies a piece: when at least CopyStep bytes can be read from it, in one fixed step for a
// short one; else as it is.
VOSTREL_INLINE void CopyPiece(char* out, std::string_view piece, const char* readable) {
  if (piece.size() <= CopyStep && readable && readable - piece.data() >= ptrdiff_t{CopyStep})
    std::memcpy(out, piece.data(), CopyStep);
  else
    std::memcpy(out, piece.data(), piece.size());
}

// Two spaces a level of inclusion below the configuration itself.
size_t IndentOf(int depth) { return 2 * static_cast<size_t>(depth > 1 ? depth - 1 : 0); }

// The decimal number in text[begin, end), one more, in place: a file's line number is counted
// in its lines' head instead of written anew for each line.
void CountUp(std::string& text, size_t begin, size_t end) {
  for (size_t at = end; at > begin;) {
    --at;
    if (text[at] != '9') {
      ++text[at];
      return;
    }
    text[at] = '0';
  }
  text.insert(begin, 1, '1');
}

std::string Header(std::string_view name) {
  std::string header;
  header.reserve(name.size() + 2);
  header.append("[").append(name).append("]");
  return header;
}

}  // namespace

namespace {

std::vector<TLineOrigin> KeptLines(const std::vector<TLineOrigin>& lines,
                                   const std::vector<size_t>& kept) {
  std::vector<TLineOrigin> left;
  left.reserve(kept.size());
  for (const size_t line : kept)
    if (line < lines.size()) left.push_back(lines[line]);
  return left;
}

}  // namespace

void GiveBackRoom(std::string& text) {
  constexpr size_t CheapCopy = size_t{8} << 20;
  if (text.size() <= CheapCopy && text.capacity() > 2 * text.size()) text.shrink_to_fit();
}

void TRouteOrigins::Keep(const std::vector<size_t>& kept) { Lines = KeptLines(Lines, kept); }

TRouteOrigins TRouteOrigins::Kept(const std::vector<size_t>& kept) const {
  return TRouteOrigins{Files, KeptLines(Lines, kept)};
}

std::string TRouteOrigins::Prefix(size_t line) const {
  std::string prefix;
  if (line < Lines.size()) AppendOriginPrefix(prefix, Files, Lines[line]);
  return prefix;
}

void AppendOriginPrefix(std::string& out, const std::vector<std::string>& files,
                        TLineOrigin origin) {
  if (origin.File >= files.size()) return;
  char number[16];
  const auto [end, error] = std::to_chars(number, number + sizeof number, origin.Line);
  out.append(files[origin.File]).append(1, ':').append(number, end).append(1, ':');
}

TRouteBuilder::TRouteBuilder(std::string doomDir, size_t limit, bool withOrigins, size_t readLimit,
                             TRouteOutput output)
    : DoomDir(std::move(doomDir)),
      Limit(limit),
      WithOrigins(withOrigins && !output.Prefixed),
      Output(std::move(output)),
      ReadLimit(readLimit) {
  // A sink needs room for one piece; a routing starts in a small room (the sanitizers mark
  // every byte of a room, and Windows commits it), and moves once, early, into room for the
  // largest routing.
  if (!Output.Runs) Text.reserve(Output.Sink ? FullRoom() : std::min(FullRoom(), FirstRoom));
  LineStart.append(Output.LineEnd).append(2 * MaxRouteDepth + 2 + CopyStep, ' ');
}

bool TRouteBuilder::AddRouteLine(std::string_view line, int depth, TLineOrigin origin) {
  if (Stopped || line.empty()) return false;
  return AddLine(line, IndentOf(depth), origin);
}

bool TRouteBuilder::AddLine(std::string_view line, size_t indent, TLineOrigin origin,
                            const char* readable) {
  if (Output.Runs) {  // the runs count the limit once they are read
    Output.Runs->AddLine(line, indent, origin);
    return true;
  }
  const size_t needed = RoutingLineSize(indent, line.size()) - (Size == 0 ? 2 : 0);
  if (Size + needed > Limit) {
    Stop(origin);
    return false;
  }
  Size += needed;
  if (WithOrigins) Origins.Lines.push_back(origin);
  if (Output.Prefixed)
    AppendPrefixed(origin, indent, line);
  else
    Append(indent, line, readable);
  return true;
}

// The error line stands unindented after the last line that fitted, with the origin of the
// line that did not.
void TRouteBuilder::Stop(TLineOrigin origin) {
  Stopped = true;
  ErrorWritten = true;
  if (Output.Runs) {
    Output.Runs->AddLastLine(Const::RouteTooLarge, origin);
    return;
  }
  if (WithOrigins) Origins.Lines.push_back(origin);
  if (Output.Prefixed)
    AppendPrefixed(origin, 0, Const::RouteTooLarge);
  else
    Append(0, Const::RouteTooLarge, nullptr);
}

bool TRouteBuilder::CancelRequested() const {
  return Output.Cancel && Output.Cancel->load(std::memory_order_relaxed);
}

void TRouteBuilder::Append(size_t indent, std::string_view line, const char* readable) {
  // The line end and the indentation come in one piece from LineStart.
  const size_t lineEnd = Written ? Output.LineEnd.size() : 0;
  const size_t head = lineEnd + indent;
  char* out = Room(head + line.size() + CopyStep);
  if (indent + Output.LineEnd.size() <= LineStart.size() - CopyStep) {
    const char* from = LineStart.data() + Output.LineEnd.size() - lineEnd;
    CopyPiece(out, std::string_view(from, head), LineStart.data() + LineStart.size());
  } else {
    std::memcpy(out, Output.LineEnd.data(), lineEnd);
    std::memset(out + lineEnd, ' ', indent);
  }
  CopyPiece(out + head, line, readable);
  Wrote(head + line.size());
  Written = true;
}

void TRouteBuilder::AppendPrefixed(TLineOrigin origin, size_t indent, std::string_view line) {
  std::string head(Written ? Output.LineEnd : std::string_view());
  if (origin.File < OpenFiles.size())
    head.append(OpenFiles[origin.File]).append(std::to_string(origin.Line)).append(":");
  head.append(indent, ' ');
  char* const out = Room(head.size() + line.size());
  std::memcpy(out, head.data(), head.size());
  std::memcpy(out + head.size(), line.data(), line.size());
  Wrote(head.size() + line.size());
  Written = true;
}

// A full piece goes to the sink, and its room is used again.
VOSTREL_INLINE void TRouteBuilder::Wrote(size_t bytes) {
  Used += bytes;
  if (Output.Sink && Used >= SinkPiece) {
    Output.Sink(std::string_view(Text.data(), Used));
    Used = 0;
  }
}

// The text runs ahead of what is written by a step at a time, so that a line is copied in
// without the string's own checks, and zero-filled once.
VOSTREL_INLINE char* TRouteBuilder::Room(size_t bytes) {
  if (Used + bytes > Text.size()) [[unlikely]]
    Grow(bytes);
  return Text.data() + Used;
}

size_t TRouteBuilder::FullRoom() const {
  return Output.Sink ? 2 * SinkPiece : std::min(Limit, MaxRoutingSize) + 64;
}

// Within the room reserved, so that the text never moves while the routing fits in it. The
// steps grow from a page to 64 KiB: a short routing zero-fills no more than it needs.
void TRouteBuilder::Grow(size_t bytes) {
  const size_t step = std::clamp(Text.size(), size_t{4} << 10, size_t{64} << 10);
  // The text moves once, early, into the room for the largest routing; its origins into room
  // for lines of sixteen bytes on average, reserved and so touched only as used, so that they
  // are not copied again and again as they grow.
  if (Used + bytes > Text.capacity()) {
    Text.reserve(std::max(FullRoom(), Used + bytes));
    if (WithOrigins) Origins.Lines.reserve(std::max(Origins.Lines.size(), FullRoom() / 16));
  }
  Text.resize(std::max(Used + bytes, std::min(Text.size() + step, Text.capacity())));
}

std::string TRouteBuilder::TakeOutput() {
  Text.resize(Used);
  std::string output = std::move(Text);
  Text.clear();
  Used = 0;
  if (Output.Sink) {
    if (!output.empty()) Output.Sink(output);
    output.clear();
  }
  Written = false;
  Size = 0;
  GiveBackRoom(output);
  return output;
}

// A name with a line break gives a header or an error line of several lines: each is a line
// of the routing, and none is read as configuration.
bool TRouteBuilder::AddMarkLines(std::string_view mark, int depth, TLineOrigin origin) {
  TLineReader reader(mark, TLineReader::TRules::EditorRules);
  bool added = false;
  for (std::string_view line; reader.Next(line);) added |= AddRouteLine(line, depth, origin);
  return added && !Stopped;
}

// Prefixed, a file is named by its place among the files open from its header on: its lines
// name it, and so do the headers of the files it executes.
void TRouteBuilder::RouteFile(int depth, std::string_view text, std::string_view name,
                              TLineOrigin header) {
  if (Output.Prefixed) OpenFiles.push_back(std::string(name).append(":"));
  const bool added = AddMarkLines(Header(name), depth, header);
  if (added && depth > MaxRouteDepth) {
    if (AddRouteLine(Const::RouteTooDeep, depth, header)) ErrorWritten = true;
  } else if (added) {
    uint32_t file = 0;
    if (WithOrigins) {
      file = static_cast<uint32_t>(Origins.Files.size());
      Origins.Files.emplace_back(name);
      if (Output.Runs) Output.Runs->AddFile();
    }
    if (Output.Prefixed) file = static_cast<uint32_t>(OpenFiles.size() - 1);
    RouteLines(depth, text, file);
  }
  if (Output.Prefixed) OpenFiles.pop_back();
}

// The common line written at once: within the limit, after the first line, no origin to note;
// false for any other line, which AddLine takes.
VOSTREL_INLINE bool TRouteBuilder::AddPlainLine(std::string_view line, size_t indent,
                                                const char* readable) {
  const size_t head = Output.LineEnd.size() + indent;
  const size_t needed = RoutingLineSize(indent, line.size());
  if (WithOrigins || !Written || Size + needed > Limit || head > CopyStep) return false;
  Size += needed;
  char* const out = Room(head + line.size() + CopyStep);
  std::memcpy(out, LineStart.data(), CopyStep);
  CopyPiece(out + head, line, readable);
  Wrote(head + line.size());
  return true;
}

// A common line after its head (the line end, "FILE:LINE:" and the indentation), within the
// limit, after the first line; false for any other line, which AddLine takes.
VOSTREL_INLINE bool TRouteBuilder::AddPrefixedLine(std::string_view line, std::string_view head,
                                                   size_t indent, const char* readable) {
  const size_t needed = RoutingLineSize(indent, line.size());
  if (!Written || Size + needed > Limit) return false;
  Size += needed;
  char* const out = Room(head.size() + line.size() + CopyStep);
  std::memcpy(out, head.data(), head.size());
  CopyPiece(out + head.size(), line, readable);
  Wrote(head.size() + line.size());
  return true;
}

// One scan per line for its end (CR LF, a lone CR or a lone LF, as TLineReader's editor
// rules); a line is read as the server reads it only when the letters of "exec" are in it.
void TRouteBuilder::RouteLines(int depth, std::string_view text, uint32_t file) {
  if (Output.Runs)
    RouteRuns(depth, text, file);
  else if (Output.Prefixed)
    RouteLinesOf<true>(depth, text, file);
  else
    RouteLinesOf<false>(depth, text, file);
}

// The lines of a file written out: plain, or each after its "FILE:LINE:" (prefixed), each form
// with a loop of its own.
template <bool prefixed>
void TRouteBuilder::RouteLinesOf(int depth, std::string_view text, uint32_t file) {
  const size_t indent = IndentOf(depth);
  const size_t size = text.size();
  uint32_t number = 0;
  size_t nextExec = FindExecWord(text, 0);  // where the letters of "exec" next appear
  TLineBreaks breaks(text);
  // Prefixed: the head of each line, its number counted up in place.
  std::string head;
  size_t digits = 0;
  if constexpr (prefixed) {
    head.append(Output.LineEnd).append(OpenFiles[file]);
    digits = head.size();
    head.append("0:").append(indent, ' ');
  }
  for (size_t begin = 0; !Stopped;) {
    if (CancelRequested()) {
      Stopped = true;
      break;
    }
    const size_t end = breaks.Next(begin);
    const std::string_view line = text.substr(begin, end - begin);
    const TLineOrigin origin{file, ++number};
    if constexpr (prefixed) CountUp(head, digits, head.size() - indent - 1);
    if (nextExec < begin) nextExec = FindExecWord(text, begin);
    if (nextExec >= end) {
      const char* const readable = text.data() + size;
      bool written = line.empty();
      if constexpr (prefixed)
        written = written || AddPrefixedLine(line, head, indent, readable);
      else
        written = written || AddPlainLine(line, indent, readable);
      if (!written) AddLine(line, indent, origin, readable);
    } else {
      RouteExecLine(depth, line, origin);
    }
    if (end == size) break;
    begin = AfterLineBreak(text, end);
  }
}

// Only a line where the letters of "exec" appear is read here; the lines between go to the
// runs as they are, read on other threads. The routing stops as soon as the runs give up.
// With origins, the line breaks of each run are counted for the exec line after it.
void TRouteBuilder::RouteRuns(int depth, std::string_view text, uint32_t file) {
  const size_t indent = IndentOf(depth);
  const size_t size = text.size();
  const std::shared_ptr<const std::string> owner = Owner;
  const auto isBreak = [&](size_t at) { return text[at] == '\r' || text[at] == '\n'; };
  TLineBreaks breaks(text);
  uint32_t number = 1;  // of the line at begin
  for (size_t begin = 0; !Stopped;) {
    if (CancelRequested() || Output.Runs->GivesUp()) {
      Stopped = true;
      break;
    }
    const size_t exec = FindExecWord(text, begin);
    if (exec == std::string_view::npos) {
      Output.Runs->AddRun(owner, text, begin, size, indent, {file, number});
      break;
    }
    size_t start = exec;
    while (start > begin && !isBreak(start - 1)) --start;
    size_t end = exec;
    while (end < size && !isBreak(end)) ++end;
    Output.Runs->AddRun(owner, text, begin, start, indent, {file, number});
    if (WithOrigins)
      for (size_t at = breaks.Next(begin); at < start; at = breaks.Next(AfterLineBreak(text, at)))
        ++number;
    RouteExecLine(depth, text.substr(start, end - start), {file, number++});
    if (end == size) break;
    begin = AfterLineBreak(text, end);
  }
}

// The files are taken out of the line first: routing them reads other lines.
void TRouteBuilder::RouteExecLine(int depth, std::string_view line, TLineOrigin origin) {
  TServerLine reading;
  reading.Read(line);
  std::vector<std::string> paths;
  bool execs = false;
  bool others = false;
  for (const TServerCommand& command : reading.Commands()) {
    if (ReadCommand(reading, command).Kind != TCommandKind::Exec) {
      others = true;
      continue;
    }
    execs = true;
    const auto words = reading.Words(command);
    if (words.size() == 1) paths.emplace_back();  // "exec" alone: the empty path's error
    for (size_t w = 1; w < words.size(); ++w) paths.push_back(reading.Value(words[w]));
  }
  if (!execs) {
    AddRouteLine(line, depth, origin);
    return;
  }
  for (const std::string& path : paths) RouteInclude(depth + 1, path, origin);
  if (others) AddRouteLine(line, depth, origin);
}

void TRouteBuilder::RouteInclude(int depth, std::string_view argument, TLineOrigin from) {
  if (Stopped) return;  // a later file of the same exec line, after a limit was reached
  const std::string path = AbsoluteCfgPath(argument, DoomDir);
  // A file too deep shows only its header and the recursion error: it is not read.
  if (depth > MaxRouteDepth) {
    RouteFile(depth, {}, path, from);
    return;
  }
  // A file is read only as far as the bytes left to read allow: one that does not fit ends
  // the routing unread. No memory for it is no limit of the routing's: that goes to the
  // caller, which says so.
  const size_t cap = std::min(MaxDocumentSize, ReadLimit - BytesRead);
  TFileBytes file = ReadFileBytes(path, cap);
  if (file.Status == TReadStatus::TooLarge && cap < MaxDocumentSize) {
    Stop(from);
    return;
  }
  if (file.Status == TReadStatus::Read) {
    BytesRead += file.Bytes.size();
    if (!Output.Runs) {
      RouteFile(depth, file.Bytes, path, from);
      return;
    }
    // Its runs hold the text until they are read.
    auto owner = std::make_shared<const std::string>(std::move(file.Bytes));
    const std::shared_ptr<const std::string> outer = std::exchange(Owner, owner);
    RouteFile(depth, *owner, path, from);
    Owner = outer;
    return;
  }
  // An unreadable file shows its header and the error line that stands in for its content,
  // both from the exec line; the reader's answer says it failed, so nothing of the error line
  // is ever read as configuration.
  const std::string error = file.Status == TReadStatus::Unreadable
                                ? NotFoundMarker(path)
                                : std::string(Const::MarkerFatal);
  if (AddMarkLines(Header(path), depth, from) && AddMarkLines(error, depth, from))
    ErrorWritten = true;
}

TRouting BuildRoutingReport(std::string_view text, std::string_view fileName,
                            std::string_view doomDir, size_t limit, bool withOrigins,
                            size_t readLimit, std::string_view lineEnd,
                            const std::atomic<bool>* cancel) {
  TRouteBuilder builder(std::string(doomDir), limit, withOrigins, readLimit,
                        {.LineEnd = lineEnd, .Sink = {}, .Cancel = cancel});
  builder.RouteFile(1, text, fileName);
  return TRouting{builder.TakeOutput(), builder.ErrorWritten, builder.TakeOrigins()};
}

std::string BuildRouting(std::string_view text, std::string_view fileName,
                         std::string_view doomDir) {
  return BuildRoutingReport(text, fileName, doomDir).Text;
}

bool IsRoutingErrorLine(std::string_view line) {
  const size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) return false;
  line.remove_prefix(start);
  return line == Const::MarkerFatal || line == Const::RouteTooDeep ||
         line == Const::RouteTooLarge ||
         (line.starts_with(Const::MarkerNotFound) && line.ends_with(Const::MarkerEnd));
}

std::optional<std::string_view> HeaderName(std::string_view line) {
  const size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos || IsRoutingErrorLine(line)) return std::nullopt;
  line.remove_prefix(start);
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
  return line.substr(1, line.size() - 2);
}
