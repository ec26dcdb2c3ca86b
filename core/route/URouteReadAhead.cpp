// Reads the files of a routing ahead of the router, on a thread of its own.
#include "core/route/URouteReadAhead.h"

#include <algorithm>
#include <utility>

#ifdef _WIN32
#include <filesystem>
#include <system_error>
#else
#include <sys/stat.h>
#endif

#include "core/text/UCustomString.h"
#include "core/text/ULineReader.h"
#ifdef _WIN32
#include "core/text/UNativeName.h"
#endif
#include "core/text/UServerLine.h"

namespace {

// What a file read ahead may add to what the router held at once before: files of about the
// same size then follow each other without waiting.
constexpr size_t Slack = size_t{64} << 10;

// The size a file has now, 0 when unknown: only the read-ahead's measure, never the routing's.
// On POSIX the plain call, whose code the program runs already.
size_t SizeOf(const std::string& path) {
#ifdef _WIN32
  std::error_code error;
  const auto size = std::filesystem::file_size(NativePath(path), error);
  return error ? 0 : static_cast<size_t>(size);
#else
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? static_cast<size_t>(status.st_size) : 0;
#endif
}

}  // namespace

TExecLine ReadExecLine(std::string_view line) {
  TServerLine reading;
  reading.Read(line);
  TExecLine exec;
  for (const TServerCommand& command : reading.Commands()) {
    if (ReadCommand(reading, command).Kind != TCommandKind::Exec) {
      exec.Others = true;
      continue;
    }
    exec.Execs = true;
    const auto words = reading.Words(command);
    if (words.size() == 1) exec.Paths.emplace_back();  // "exec" alone: the empty path's error
    for (size_t w = 1; w < words.size(); ++w) exec.Paths.push_back(reading.Value(words[w]));
  }
  return exec;
}

// A line is read only where the letters of "exec" appear in it, as the router reads it.
std::vector<std::string> ExecArguments(std::string_view text) {
  std::vector<std::string> arguments;
  const size_t size = text.size();
  const auto isBreak = [&](size_t at) { return text[at] == '\r' || text[at] == '\n'; };
  for (size_t begin = 0;;) {
    const size_t exec = FindExecWord(text, begin);
    if (exec == std::string_view::npos) break;
    size_t start = exec;
    while (start > begin && !isBreak(start - 1)) --start;
    size_t end = exec;
    while (end < size && !isBreak(end)) ++end;
    TExecLine line = ReadExecLine(text.substr(start, end - start));
    for (std::string& path : line.Paths) arguments.push_back(std::move(path));
    if (end == size) break;
    begin = AfterLineBreak(text, end);
  }
  return arguments;
}

TRouteReadAhead::TRouteReadAhead(std::string doomDir, size_t readLimit, std::string_view text,
                                 int maxDepth, size_t skip, std::shared_ptr<const std::string> last)
    : DoomDir(std::move(doomDir)),
      ReadLimit(readLimit),
      Text(text),
      MaxDepth(maxDepth),
      Skip(last ? skip : 0),
      Last(std::move(last)) {
  Worker = std::thread([this] { Walk(); });
}

TRouteReadAhead::~TRouteReadAhead() {
  {
    const std::lock_guard<std::mutex> lock(Shared->Lock);
    Shared->Stopped = true;
  }
  Shared->Changed.notify_all();
  Worker.join();
  // A file never taken holds the shared state through its count.
  Shared->Ready.reset();
}

// No memory on this thread only ends the reading ahead: the router reads the rest itself.
void TRouteReadAhead::Walk() {
  try {
    IncludeAll(2, ExecArguments(Text));
  } catch (...) {
  }
  {
    const std::lock_guard<std::mutex> lock(Shared->Lock);
    Shared->Done = true;
  }
  Shared->Changed.notify_all();
}

// As TRouteBuilder::RouteInclude reads a file: none too deep, each within the bytes left.
void TRouteReadAhead::Include(int depth, std::string_view argument) {
  if (depth > MaxDepth) return;
  std::string path = AbsoluteCfgPath(argument, DoomDir);
  const size_t cap = std::min(MaxDocumentSize, ReadLimit - BytesRead);
  if (Skip > 0) {  // read by the router already: read again for its exec lines alone
    std::vector<std::string> arguments;
    if (--Skip == 0) {
      BytesRead += Last->size();
      arguments = ExecArguments(*Last);
      Last.reset();
    } else {
      const TFileBytes file = ReadFileBytes(path, cap);
      if (file.Status == TReadStatus::TooLarge && cap < MaxDocumentSize) Ended = true;
      if (file.Status != TReadStatus::Read) return;
      BytesRead += file.Bytes.size();
      arguments = ExecArguments(file.Bytes);
    }
    IncludeAll(depth + 1, arguments);
    return;
  }
  std::optional<std::string> buffer = BufferFor(SizeOf(path));
  if (!buffer) {
    Ended = true;
    return;
  }
  const size_t room = buffer->capacity();
  const TReadStatus status = ReadFileInto(path, cap, *buffer);
  const std::shared_ptr<TShared> shared = Shared;
  {
    const std::lock_guard<std::mutex> lock(shared->Lock);
    shared->Room = shared->Room - room + buffer->capacity();
  }
  // The buffer goes back to the spares when the last holder of the file lets it go.
  const auto spare = [shared](const std::string* bytes) {
    const std::unique_ptr<std::string> owned(const_cast<std::string*>(bytes));
    {
      const std::lock_guard<std::mutex> lock(shared->Lock);
      shared->Spare.push_back(std::move(*owned));
    }
    shared->Changed.notify_all();
  };
  const std::shared_ptr<const std::string> bytes(new std::string(std::move(*buffer)), spare);
  TFileAhead ahead{std::move(path), cap, status, nullptr};
  if (status != TReadStatus::Read) {
    // A file that does not fit in the bytes left ends the routing.
    const bool ends = status == TReadStatus::TooLarge && cap < MaxDocumentSize;
    if (!Hand(std::move(ahead)) || ends) Ended = true;
    return;
  }
  BytesRead += bytes->size();
  const std::vector<std::string> arguments = ExecArguments(*bytes);
  ahead.Bytes = bytes;
  if (!Hand(std::move(ahead))) {
    Ended = true;
    return;
  }
  IncludeAll(depth + 1, arguments);
}

void TRouteReadAhead::IncludeAll(int depth, const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    Include(depth, argument);
    if (Ended) return;
  }
}

std::optional<std::string> TRouteReadAhead::BufferFor(size_t size) {
  TShared& shared = *Shared;
  std::unique_lock<std::mutex> lock(shared.Lock);
  // The spare with the least room that takes the file (and the byte read past its end).
  const auto fitting = [&] {
    auto best = shared.Spare.end();
    for (auto spare = shared.Spare.begin(); spare != shared.Spare.end(); ++spare)
      if (spare->capacity() > size &&
          (best == shared.Spare.end() || spare->capacity() < best->capacity()))
        best = spare;
    return best;
  };
  shared.Changed.wait(lock, [&] {
    return shared.Stopped || (!shared.Ready && (shared.Waiting || fitting() != shared.Spare.end() ||
                                                shared.Room + size <= shared.Needed + Slack));
  });
  if (shared.Stopped) return std::nullopt;
  if (const auto best = fitting(); best != shared.Spare.end()) {
    std::string buffer = std::move(*best);
    shared.Spare.erase(best);
    return buffer;
  }
  // None takes it: the largest spare makes way for a buffer with room to spare, so that
  // files of about the same size are read into it again. Only what is written is held.
  if (!shared.Spare.empty()) {
    const auto largest = std::max_element(
        shared.Spare.begin(), shared.Spare.end(),
        [](const std::string& a, const std::string& b) { return a.capacity() < b.capacity(); });
    shared.Room -= largest->capacity();
    shared.Spare.erase(largest);
  }
  std::string buffer;
  buffer.reserve(size + size / 8 + 64);
  shared.Room += buffer.capacity();
  return buffer;
}

bool TRouteReadAhead::Hand(TFileAhead file) {
  TShared& shared = *Shared;
  {
    std::unique_lock<std::mutex> lock(shared.Lock);
    shared.Changed.wait(lock, [&] { return shared.Stopped || !shared.Ready; });
    if (shared.Stopped) return false;
    shared.Ready = std::move(file);
  }
  shared.Changed.notify_all();
  return true;
}

std::optional<TFileAhead> TRouteReadAhead::Take(std::string_view path, size_t cap) {
  TShared& shared = *Shared;
  std::optional<TFileAhead> file;
  bool same = false;
  {
    std::unique_lock<std::mutex> lock(shared.Lock);
    shared.Waiting = true;
    shared.Changed.notify_all();
    shared.Changed.wait(lock, [&] { return shared.Stopped || shared.Done || shared.Ready; });
    shared.Waiting = false;
    file = std::exchange(shared.Ready, std::nullopt);
    if (file) shared.Needed = std::max(shared.Needed, shared.Room);
    same = file && file->Path == path && file->Cap == cap;
    if (!same) shared.Stopped = true;
  }
  shared.Changed.notify_all();
  if (!same) return std::nullopt;  // a file taken and not wanted is let go here, unlocked
  return file;
}
