// The files a routing executes, read on a thread of their own in the order the router takes
// them, so that the router's thread only writes lines.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/text/UTxtFile.h"

// The files an "exec" line names, in order ("exec" alone names the empty path), whether it
// holds an exec command at all, and whether it does more than exec files.
struct TExecLine {
  std::vector<std::string> Paths;
  bool Execs = false;
  bool Others = false;
};
TExecLine ReadExecLine(std::string_view line);

// The arguments of every exec line of a text, in order: the files a routing of it executes,
// one level deeper.
std::vector<std::string> ExecArguments(std::string_view text);

// A file read for the routing: what ReadFileBytes(Path, Cap) gave.
struct TFileAhead {
  std::string Path;
  size_t Cap = 0;
  TReadStatus Status = TReadStatus::Unreadable;
  std::shared_ptr<const std::string> Bytes;  // when read
};

// Walks the files a configuration executes as the router will (depth first, each exec line's
// files in order, none deeper than the router reads, each read as far as the bytes left to
// read allow) and reads each on a thread of its own, one file ahead of the router. It holds no
// more than the router would: a file is read ahead only while the files read and not yet let
// go, with it, fit in what the router needed at once before; else when the router wants it.
// The router takes the files one by one, and reads a file itself once a taken one is not the
// file it wants.
class TRouteReadAhead {
 public:
  // Relative exec paths are resolved against doomDir; text is the configuration's and lives
  // while this does; readLimit is what the router may read, and no file deeper than maxDepth
  // (the configuration's depth 1) is read. The first skip files the router has read already,
  // the last of them as last holds it: they are read again for their exec lines, and the
  // files after them are handed over.
  TRouteReadAhead(std::string doomDir, size_t readLimit, std::string_view text, int maxDepth,
                  size_t skip = 0, std::shared_ptr<const std::string> last = nullptr);
  ~TRouteReadAhead();
  TRouteReadAhead(const TRouteReadAhead&) = delete;
  TRouteReadAhead& operator=(const TRouteReadAhead&) = delete;

  // The file the router reads next (its absolute path, and how far it may read), when it is
  // the one read ahead; nothing otherwise, and nothing is read ahead any more.
  std::optional<TFileAhead> Take(std::string_view path, size_t cap);

 private:
  // What the router and the reading thread share; the files read here count their bytes in it
  // while they live, wherever they go.
  struct TShared {
    std::mutex Lock;
    std::condition_variable Changed;
    std::optional<TFileAhead> Ready;  // the file read ahead, not yet taken
    // The buffers files are read into: let go by the router, they are read into again.
    std::vector<std::string> Spare;
    size_t Room = 0;       // what every buffer made here holds, spare or not
    size_t Needed = 0;     // the most they held when the router took a file
    bool Waiting = false;  // the router waits for the next file
    bool Done = false;     // the walk has handed over every file
    bool Stopped = false;  // the router wants no more
  };

  void Walk();
  void Include(int depth, std::string_view argument);
  void IncludeAll(int depth, const std::vector<std::string>& arguments);
  // Waits until a file of about this size may be read, then gives a buffer for it: a spare
  // one when one has the room, else a new one. Nothing once the router wants no more.
  std::optional<std::string> BufferFor(size_t size);
  // Hands a file over; false once the router wants no more.
  bool Hand(TFileAhead file);
  std::string DoomDir;
  size_t ReadLimit;
  std::string_view Text;
  int MaxDepth;
  size_t Skip;
  std::shared_ptr<const std::string> Last;
  size_t BytesRead = 0;  // the walk's count, as the router's
  bool Ended = false;    // the walk's: the router stops here, or wants no more
  std::shared_ptr<TShared> Shared = std::make_shared<TShared>();
  std::thread Worker;
};
