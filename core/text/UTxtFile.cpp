// The slot table and whole-file reads, on C stdio with explicit checks for every step.
#include "core/text/UTxtFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>

#include "core/text/UConfig.h"
#include "core/text/UConst.h"
#include "core/text/UCustomString.h"
#include "core/text/UIgnore.h"
#include "core/text/UNativeName.h"
#include "core/text/UUser.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#ifndef NOMINMAX
#define NOMINMAX  // std::min and std::max, not the macros
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <chrono>
#include <thread>
#endif

namespace fs = std::filesystem;

namespace {

constexpr int CtrlZ = 26;
constexpr size_t SlotCount = 16;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

enum class SlotState { Closed, Reading, Writing };

std::optional<TKeptCopy> KeepCopy(const std::string& target, std::string_view bytes);

// One whole-file write. A regular file is replaced only once its new content is completely
// written beside it (flushed, synced, permissions kept); a device, FIFO or other special file is
// written where it is, opened without blocking; a file the user may write in a folder that takes
// no new file is written in place, with its old bytes kept in memory and in a copy in the
// user's folder, to put back should the write fail or be killed.
class TFileWriter {
 public:
  TFileWriter() = default;
  TFileWriter(const TFileWriter&) = delete;
  TFileWriter& operator=(const TFileWriter&) = delete;
  ~TFileWriter() { Abandon(); }

  // False when the file cannot be written there; nothing has changed then.
  bool Open(std::string_view name);
  bool Write(std::string_view bytes);
  // Completes the write: true once the target holds everything written.
  bool Commit();
  // Ends an incomplete write: the target keeps (or gets back) its old content.
  void Abandon();
  // What the user should know of a failed write beyond the failure; empty when nothing.
  const std::string& Problem() const { return ProblemText; }

 private:
  std::string Target;    // the file the write ends up in (links followed)
  std::string TempName;  // the new file being written; empty when writing in place
  std::optional<std::string> OldBytes;
  std::optional<TKeptCopy> Kept;  // the copy of OldBytes while writing in place
  bool Failed = false;
  FilePtr File;
  std::string ProblemText;
};

struct Slot {
  SlotState State = SlotState::Closed;
  std::string Name;  // as assigned at the last open
  TFileWriter Writer;
  std::string Bytes;  // while reading: the whole file, and how far it has been read
  size_t Pos = 0;
};

std::array<Slot, SlotCount> TextSlots;

// Only regular files are read: a folder, FIFO or device would block or make no sense.
// A name the file system can be asked about: a NUL would cut it short and name another file.
bool UsableName(std::string_view name) {
  return !name.empty() && name.find('\0') == std::string_view::npos;
}

bool IsRegularFile(std::string_view name) {
  std::error_code ec;
  return UsableName(name) && fs::is_regular_file(NativePath(name), ec);
}

// Replacing a file needs only the folder's write access; a file the user may not write
// (read-only, or another owner's) must not be replaced behind its back.
bool MayWrite(const std::string& target) {
#ifndef _WIN32
  return ::access(target.c_str(), W_OK) == 0;
#else
  // The read-only attribute tells only part of it: access lists decide, so try opening the file
  // for writing without changing it.
  const DWORD attributes = GetFileAttributesW(WideName(target).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY)) return false;
  FilePtr file(OpenNativeFile(target, "r+b"));
  return file != nullptr;
#endif
}

Slot* SlotAt(uint8_t slot) { return slot < SlotCount ? &TextSlots[slot] : nullptr; }

void RemoveQuietly(const std::string& name) {
  if (name.empty()) return;
  std::error_code ec;
  fs::remove(NativePath(name), ec);
}

bool SyncToDisk(std::FILE* file);

// Puts the old bytes back into a file whose write in place did not complete; true once they
// are on the disk.
bool RestoreInPlace(const std::string& target, const std::string& bytes) {
  FilePtr file(OpenNativeFile(target, "wb"));
  if (!file) return false;
  const bool complete = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() &&
                        std::fflush(file.get()) == 0 && SyncToDisk(file.get());
  return (std::fclose(file.release()) == 0) && complete;
}

// Runs one slot step; anything thrown that is not an input/output failure is reported.
template <typename Step>
bool Guarded(Step step) {
  try {
    return step();
  } catch (const std::exception&) {
    User().ShowMessage(Const::MsgUnexpectedFileError);
    return false;
  }
}

#ifdef _WIN32
unsigned long ProcessId() { return GetCurrentProcessId(); }

// The C runtime ignores fopen's "x": CREATE_NEW is what fails on an existing name. errno is
// EEXIST then, as for fopen elsewhere.
std::FILE* CreateNewFile(const std::string& name) {
  const HANDLE handle = CreateFileW(WideName(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    errno = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? EEXIST : EACCES;
    return nullptr;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, "wb");
  if (!file) _close(fd);
  return file;
}
#else
unsigned long ProcessId() { return static_cast<unsigned long>(getpid()); }

std::FILE* CreateNewFile(const std::string& name) { return std::fopen(name.c_str(), "wbx"); }
#endif

// True unless the system says that no process of this id exists.
bool ProcessRuns(long processId) {
#ifdef _WIN32
  HANDLE process =
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(processId));
  if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
  DWORD code = 0;
  const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  CloseHandle(process);
  return running;
#else
  if (processId <= 0) return true;  // never a process group or every process
  return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
#endif
}

// The digits at the start of s as a number, and how many there were.
std::optional<long> LeadingNumber(std::string_view s, size_t& length) {
  length = 0;
  long value = 0;
  while (length < s.size() && length < 12 && s[length] >= '0' && s[length] <= '9')
    value = value * 10 + (s[length++] - '0');
  if (length == 0 || length == 12) return std::nullopt;
  return value;
}

// "PID-N" followed exactly by the suffix: the process id.
std::optional<long> ProcessAndAttempt(std::string_view s, std::string_view suffix) {
  size_t length = 0;
  const std::optional<long> processId = LeadingNumber(s, length);
  if (!processId || length >= s.size() || s[length] != '-') return std::nullopt;
  s.remove_prefix(length + 1);
  if (!LeadingNumber(s, length) || s.substr(length) != suffix) return std::nullopt;
  return processId;
}

std::string BaseName(std::string_view path) {
  return std::string(path.substr(FolderPart(path).size()));
}

// Creates a new, empty file beside the target; its name is free at the moment of creation.
FilePtr CreateBeside(const std::string& target, std::string& tempName) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = TempNameFor(target, static_cast<long>(ProcessId()), attempt);
    FilePtr file(CreateNewFile(candidate));
    if (file) {
      tempName = candidate;
      return file;
    }
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

// A special file (device, FIFO) opened for writing where it is. On POSIX the open does not
// block, so a FIFO without a reader fails at once; the writes then block as usual.
FilePtr OpenInPlace(const std::string& target) {
#ifndef _WIN32
  const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return nullptr;
  }
  FilePtr file(::fdopen(fd, "wb"));
  if (!file) ::close(fd);
  return file;
#else
  return FilePtr(OpenNativeFile(target, "wb"));
#endif
}

// A device (NUL, CON, COM1) that the file system's status does not show: Windows names it in
// every folder.
bool IsDevice(const std::string& target) {
#ifndef _WIN32
  (void)target;
  return false;
#else
  const HANDLE handle = CreateFileW(WideName(target).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool device = GetFileType(handle) == FILE_TYPE_CHAR;
  CloseHandle(handle);
  return device;
#endif
}

// The new file takes the permissions of the file it replaces.
void KeepPermissions(std::FILE* file, const std::string& target) {
#ifndef _WIN32
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) {
    // A file that keeps default permissions is still a correct save.
    const int changed = fchmod(fileno(file), st.st_mode & 07777);
    Ignore(changed);
  }
#else
  // ReplaceTarget gives the new file the attributes of the one it replaces.
  (void)file;
  (void)target;
#endif
}

// Flushes the data to the disk before the new file takes the old one's place.
bool SyncToDisk(std::FILE* file) {
#ifndef _WIN32
  return fsync(fileno(file)) == 0 || errno == EINVAL || errno == EROFS;
#else
  return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)))) != 0;
#endif
}

// Puts the new file in the target's place.
#ifndef _WIN32
bool ReplaceTarget(const std::string& tempName, const std::string& target) {
  std::error_code ec;
  fs::rename(fs::path(tempName), fs::path(target), ec);
  return !ec;
}
#else
// A move over the target, written through to the disk; the target's attributes (hidden,
// system, archive) go to the new file. A virus scanner or indexer that holds the file for a
// moment makes the move fail with a sharing or access error, so it is tried a few times.
bool ReplaceTarget(const std::string& tempName, const std::string& target) {
  const std::wstring from = WideName(tempName);
  const std::wstring to = WideName(target);
  const DWORD attributes = GetFileAttributesW(to.c_str());
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20 * attempt));
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      if (attributes != INVALID_FILE_ATTRIBUTES) {
        const DWORD kept =
            attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        if (kept != 0) SetFileAttributesW(to.c_str(), kept);
      }
      return true;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED &&
        error != ERROR_LOCK_VIOLATION)
      return false;
  }
  return false;
}
#endif

bool TFileWriter::Open(std::string_view name) {
  Abandon();
  ProblemText.clear();
  if (!UsableName(name)) return false;
  Target = WriteTarget(name);
  std::error_code ec;
  // Links that lead round in a loop (or further than the system follows) end at a link: a new
  // file renamed over it would replace the link.
  if (fs::is_symlink(fs::symlink_status(NativePath(Target), ec))) {
    ProblemText = Const::MsgLinkLoop;
    Target.clear();
    return false;
  }
  const fs::file_status status = fs::status(NativePath(Target), ec);
  if (fs::is_regular_file(status) && !MayWrite(Target)) return false;
  if ((fs::exists(status) && !fs::is_regular_file(status)) || IsDevice(Target)) {
    // A device or other special file is written in place, never renamed over.
    File = OpenInPlace(Target);
  } else {
    RemoveStaleTemporaries(Target);
    File = CreateBeside(Target, TempName);
    if (File) {
      KeepPermissions(File.get(), Target);
    } else if (fs::is_regular_file(status) && !FolderTakesNewFiles(FolderPart(Target))) {
      // The file may be written but its folder takes no new one: the old way is the only one,
      // with the old bytes kept to put back should the write fail, and kept on the disk before
      // the file is cut, should the program be killed meanwhile.
      OldBytes = ReadRegularFile(Target);
      if (OldBytes) Kept = KeepCopy(Target, *OldBytes);
      if (Kept)
        File.reset(OpenNativeFile(Target, "wb"));
      else if (OldBytes)
        ProblemText = std::string(Const::MsgNoKeptCopy) + KeptCopiesFolder();
    }
  }
  if (!File) {
    Abandon();
    return false;
  }
  return true;
}

bool TFileWriter::Write(std::string_view bytes) {
  if (!File || Failed) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), File.get()) != bytes.size()) Failed = true;
  return !Failed;
}

bool TFileWriter::Commit() {
  if (!File) return false;
  std::FILE* f = File.get();
  bool ok = !Failed && std::fflush(f) == 0 && !std::ferror(f);
  // In place, the kept copy goes only once the new bytes are on the disk.
  if (ok && (!TempName.empty() || Kept)) ok = SyncToDisk(f);
  ok = (std::fclose(File.release()) == 0) && ok;
  if (ok && !TempName.empty()) ok = ReplaceTarget(TempName, Target);
  if (ok) {
    TempName.clear();
    OldBytes.reset();
    if (Kept) RemoveKeptCopy(*Kept);
    Kept.reset();
  }
  Abandon();
  return ok;
}

void TFileWriter::Abandon() {
  File.reset();
  RemoveQuietly(TempName);
  if (OldBytes) {
    const bool restored = RestoreInPlace(Target, *OldBytes);
    if (Kept && restored)
      RemoveKeptCopy(*Kept);
    else if (Kept)
      ProblemText = std::string(Const::MsgOldContentsKept) + Kept->Copy;
  }
  Target.clear();
  TempName.clear();
  OldBytes.reset();
  Kept.reset();
  Failed = false;
}

void Release(Slot& s) {
  std::string().swap(s.Bytes);
  s.Pos = 0;
  s.Writer.Abandon();
  s.State = SlotState::Closed;
  s.Name.clear();
}

}  // namespace

bool OpenRead(uint8_t slot, std::string_view name, size_t maxBytes) {
  Slot* s = SlotAt(slot);
  if (!s) return false;
  return Guarded([&] {
    Release(*s);
    s->Name = name;
    TFileBytes file = ReadFileBytes(name, maxBytes);
    if (file.Status != TReadStatus::Read) return false;
    s->Bytes = std::move(file.Bytes);
    s->State = SlotState::Reading;
    return true;
  });
}

bool OpenWrite(uint8_t slot, std::string_view name) {
  Slot* s = SlotAt(slot);
  if (!s) return false;
  return Guarded([&] {
    Release(*s);
    s->Name = name;
    if (!s->Writer.Open(name)) return false;
    s->State = SlotState::Writing;
    return true;
  });
}

bool ReadLine(uint8_t slot, std::string& line) {
  Slot* s = SlotAt(slot);
  if (!s || s->State != SlotState::Reading) return false;
  return Guarded([&] {
    const std::string_view bytes = s->Bytes;
    size_t& pos = s->Pos;
    if (pos >= bytes.size() || bytes[pos] == CtrlZ) return false;
    const size_t end = std::min(bytes.find_first_of("\r\n\x1a", pos), bytes.size());
    line.assign(bytes.substr(pos, end - pos));
    pos = end;
    const auto at = [&](char c) { return pos < bytes.size() && bytes[pos] == c; };
    if (at('\r')) {
      ++pos;
      if (at('\n')) ++pos;
    } else if (at('\n')) {
      ++pos;
    }
    return true;
  });
}

bool WriteLine(uint8_t slot, std::string_view line) {
  Slot* s = SlotAt(slot);
  if (!s || s->State != SlotState::Writing) return false;
  return Guarded([&] { return s->Writer.Write(line) && s->Writer.Write("\r\n"); });
}

bool CloseSlot(uint8_t slot) {
  Slot* s = SlotAt(slot);
  if (!s || s->State == SlotState::Closed) return false;
  return Guarded([&] {
    bool ok = false;
    ok = s->State == SlotState::Reading || s->Writer.Commit();
    Release(*s);
    return ok;
  });
}

void AbandonSlot(uint8_t slot) {
  if (Slot* s = SlotAt(slot)) Release(*s);
}

std::string WriteTarget(std::string_view name) {
  fs::path path = NativePath(name);
  std::error_code ec;
  int hops = 0;
  // Hop by hop, so that a link to a file not yet made still leads to where it points.
  for (; hops < 40 && fs::is_symlink(fs::symlink_status(path, ec)); ++hops) {
    const fs::path link = fs::read_symlink(path, ec);
    if (ec) break;
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  return hops == 0 ? std::string(name) : NameOfPath(path);
}

std::string AbsolutePath(std::string_view name) {
  if (name.empty()) return {};
  std::error_code ec;
  const fs::path absolute = fs::absolute(NativePath(name), ec);
  if (ec) return std::string(name);
  fs::path kept;
  for (const fs::path& part : absolute)
    if (part != ".") kept /= part;
  return NameOfPath(kept);
}

namespace {

// Eight bytes at a time, read as little-endian so that it is the same on every platform. Each
// step is one-to-one in the word and in the digest so far, so a change of any one byte changes
// the digest.
uint64_t DigestOf(std::string_view bytes) {
  const auto wordAt = [&bytes](size_t at, size_t count) {
    uint64_t word = 0;
    for (size_t k = 0; k < count; ++k)
      word |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[at + k])) << (8 * k);
    return word;
  };
  uint64_t digest = 14695981039346656037ull ^ bytes.size();
  const auto mix = [&digest](uint64_t word) {
    digest = (digest ^ word) * 0x9E3779B97F4A7C15ull;
    digest ^= digest >> 29;
  };
  size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) mix(wordAt(at, 8));
  if (at < bytes.size()) mix(wordAt(at, bytes.size() - at));
  return digest;
}

// Size and write time of a regular file (links followed); false when it cannot be examined.
bool StampOf(const std::string& name, uintmax_t& size, int64_t& writeTime) {
  const fs::path path = NativePath(name);
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  size = fs::file_size(path, ec);
  if (ec) return false;
  const fs::file_time_type time = fs::last_write_time(path, ec);
  if (ec) return false;
  writeTime = static_cast<int64_t>(time.time_since_epoch().count());
  return true;
}

}  // namespace

TFileVersion VersionOf(std::string_view name, std::string_view bytes) {
  TFileVersion version;
  if (!UsableName(name) || !StampOf(std::string(name), version.Size, version.WriteTime))
    return version;
  version.Name = std::string(name);
  version.Digest = DigestOf(bytes);
  return version;
}

std::optional<TFileVersion> ChangedOnDisk(const TFileVersion& known) {
  if (known.Name.empty()) return std::nullopt;
  uintmax_t size = 0;
  int64_t writeTime = 0;
  if (!StampOf(known.Name, size, writeTime)) return std::nullopt;
  if (size == known.Size && writeTime == known.WriteTime) return std::nullopt;
  const std::optional<std::string> bytes = ReadRegularFile(known.Name, MaxDocumentSize);
  if (!bytes) return std::nullopt;
  TFileVersion now = VersionOf(known.Name, *bytes);
  if (now.Name.empty() || now.Digest == known.Digest) return std::nullopt;
  return now;
}

bool MayWriteFile(std::string_view name) {
  return IsRegularFile(name) && MayWrite(std::string(name));
}

bool FolderTakesNewFiles(std::string_view folder) {
  const std::string name = folder.empty() ? std::string(".") : std::string(folder);
  if (!UsableName(name)) return false;
  std::error_code ec;
  if (!fs::is_directory(NativePath(name), ec)) return false;
#ifndef _WIN32
  return ::access(name.c_str(), W_OK | X_OK) == 0;
#else
  // Folder rights on Windows are access lists: trying is the only sure answer.
  std::string probe;
  const std::string separator = IsPathSeparator(name.back()) ? "" : "\\";
  FilePtr file = CreateBeside(name + separator + "vostrel-probe", probe);
  if (!file) return false;
  file.reset();
  RemoveQuietly(probe);
  return true;
#endif
}

std::string NotFoundMarker(std::string_view name) {
  std::string marker(Const::MarkerNotFound);
  marker.append(name).append(Const::MarkerEnd);
  return marker;
}

#ifndef _WIN32
namespace {

// A regular file open for reading, closed with this object; Fd is -1 for anything else.
// O_NONBLOCK keeps a FIFO from blocking the open; fstat of the opened file then refuses
// everything that is not a regular file.
struct TRegularFile {
  explicit TRegularFile(const std::string& path)
      : Fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
    struct stat st;
    if (Fd >= 0 && (::fstat(Fd, &st) != 0 || !S_ISREG(st.st_mode))) {
      ::close(Fd);
      Fd = -1;
    } else if (Fd >= 0) {
      Size = static_cast<uintmax_t>(st.st_size);
    }
  }
  ~TRegularFile() {
    if (Fd >= 0) ::close(Fd);
  }
  TRegularFile(const TRegularFile&) = delete;
  TRegularFile& operator=(const TRegularFile&) = delete;

  int Fd;
  uintmax_t Size = 0;
};

}  // namespace
#endif

// On POSIX one open, one fstat and (for a file that does not grow meanwhile) one read: the route
// builder reads every included file this way. The size is checked while reading too, since some
// regular files (under /proc) report none.
TFileBytes ReadFileBytes(std::string_view name, size_t maxBytes) {
  TFileBytes result;
  if (!UsableName(name)) return result;
  const std::string path(name);
  const auto tooLarge = [&result] {
    std::string().swap(result.Bytes);
    result.Status = TReadStatus::TooLarge;
    return std::move(result);
  };
  std::string& content = result.Bytes;
#ifndef _WIN32
  const TRegularFile file(path);
  if (file.Fd < 0) return result;
  const int fd = file.Fd;
  if (file.Size > maxBytes) return tooLarge();
  // One byte more than the size shows whether the file grew; a file reporting no size is read
  // in growing steps up to one byte past the cap.
  const size_t room = maxBytes < std::numeric_limits<size_t>::max() ? maxBytes + 1 : maxBytes;
  content.resize(std::min(static_cast<size_t>(file.Size) + 1, room));
  size_t total = 0;
  for (;;) {
    const size_t wanted = content.size() - total;
    const ssize_t n = ::read(fd, content.data() + total, wanted);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::string().swap(content);
      return result;
    }
    total += static_cast<size_t>(n);
    if (total > maxBytes) return tooLarge();
    // A regular file gives less than asked only at its end.
    if (n == 0 || static_cast<size_t>(n) < wanted) break;
    content.resize(content.size() > room / 2 ? room : content.size() * 2);
  }
  content.resize(total);
#else
  if (!IsRegularFile(path)) return result;
  FilePtr file(OpenNativeFile(path, "rb"));
  if (!file) return result;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    if (n > maxBytes - content.size()) return tooLarge();
    content.append(buffer, n);
  }
  if (std::ferror(file.get())) {
    std::string().swap(content);
    return result;
  }
#endif
  result.Status = TReadStatus::Read;
  return result;
}

std::optional<std::string> ReadRegularFile(std::string_view name, size_t maxBytes) {
  TFileBytes file = ReadFileBytes(name, maxBytes);
  if (file.Status != TReadStatus::Read) return std::nullopt;
  return std::move(file.Bytes);
}

bool MayReadFile(std::string_view name, size_t maxBytes) {
  if (!UsableName(name)) return false;
  const std::string path(name);
#ifndef _WIN32
  const TRegularFile file(path);
  return file.Fd >= 0 && file.Size <= maxBytes;
#else
  if (!IsRegularFile(path)) return false;
  std::error_code ec;
  const uintmax_t size = fs::file_size(NativePath(path), ec);
  if (ec || size > maxBytes) return false;
  return FilePtr(OpenNativeFile(path, "rb")) != nullptr;
#endif
}

std::string TempNameFor(std::string_view target, long processId, int attempt) {
  std::string name(target);
  name.append(".vostrel-")
      .append(std::to_string(processId))
      .append("-")
      .append(std::to_string(attempt))
      .append(".tmp");
  return name;
}

std::optional<long> TempProcessOf(std::string_view fileName, std::string_view target) {
  const std::string base = BaseName(target);
  if (base.empty() || fileName.substr(0, base.size()) != base) return std::nullopt;
  const std::string_view rest = fileName.substr(base.size());
  if (rest.starts_with(".vostrel-")) return ProcessAndAttempt(rest.substr(9), ".tmp");
  // Earlier versions named them "NAME.tmpPID-N".
  if (rest.starts_with(".tmp")) return ProcessAndAttempt(rest.substr(4), "");
  return std::nullopt;
}

void RemoveStaleTemporaries(std::string_view target) {
  const std::string folder = FolderPart(target);
  std::error_code ec;
  fs::directory_iterator it(NativePath(folder.empty() ? std::string(".") : folder), ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::optional<long> processId = TempProcessOf(NameOfPath(it->path().filename()), target);
    if (!processId || *processId == static_cast<long>(ProcessId()) || ProcessRuns(*processId))
      continue;
    // Only a plain file is ever a temporary of ours; a link or a folder of that name stays.
    std::error_code kind;
    if (fs::is_regular_file(fs::symlink_status(it->path(), kind))) fs::remove(it->path(), kind);
  }
}

bool WriteWholeFile(std::string_view name, std::string_view bytes) {
  std::string problem;
  return WriteWholeFile(name, bytes, problem);
}

bool WriteWholeFile(std::string_view name, std::string_view bytes, std::string& problem) {
  problem.clear();
  try {
    TFileWriter writer;
    const bool ok = writer.Open(name) && writer.Write(bytes) && writer.Commit();
    problem = writer.Problem();
    return ok;
  } catch (const std::exception&) {
    return false;
  }
}

// ---- Kept copies ----
// A copy is named "PID-N-NAME" after the process that made it and the file's own name; beside
// it "PID-N-NAME.target" holds the target's full name. The target's name is written first, so
// that a copy is never found without it.

namespace {

constexpr std::string_view KeptTargetSuffix = ".target";
constexpr size_t MaxKeptTargetName = size_t{64} << 10;

#ifdef _WIN32
constexpr const char* KeptFolderName = "kept\\";
#else
constexpr const char* KeptFolderName = "kept/";
#endif

std::optional<TKeptCopy> KeepCopy(const std::string& target, std::string_view bytes) {
  const std::string folder = KeptCopiesFolder();
  if (folder.empty()) return std::nullopt;
  std::error_code ec;
  fs::create_directories(NativePath(folder), ec);
  const std::string base = BaseName(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    TKeptCopy kept{
        folder + std::to_string(ProcessId()) + "-" + std::to_string(attempt) + "-" + base, target};
    const std::string where = kept.Copy + std::string(KeptTargetSuffix);
    if (fs::exists(NativePath(kept.Copy), ec) || fs::exists(NativePath(where), ec)) continue;
    if (!WriteWholeFile(where, target)) return std::nullopt;
    if (WriteWholeFile(kept.Copy, bytes)) return kept;
    RemoveQuietly(where);
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::string KeptCopiesFolder() {
  const std::string user = UserConfigDir();
  return user.empty() ? std::string() : user + KeptFolderName;
}

std::vector<TKeptCopy> FindKeptCopies() {
  std::vector<std::pair<long, TKeptCopy>> found;
  const std::string folder = KeptCopiesFolder();
  if (folder.empty()) return {};
  std::error_code ec;
  fs::directory_iterator it(NativePath(folder), ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = NameOfPath(it->path().filename());
    size_t length = 0;
    const std::optional<long> processId = LeadingNumber(name, length);
    if (!processId || name.ends_with(KeptTargetSuffix) ||
        *processId == static_cast<long>(ProcessId()) || ProcessRuns(*processId))
      continue;
    TKeptCopy kept{folder + name, {}};
    const std::optional<std::string> target =
        ReadRegularFile(kept.Copy + std::string(KeptTargetSuffix), MaxKeptTargetName);
    if (!target || !UsableName(*target) || !IsRegularFile(kept.Copy)) continue;
    kept.Target = *target;
    found.emplace_back(*processId, std::move(kept));
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second.Copy < b.second.Copy;
  });
  std::vector<TKeptCopy> copies;
  for (auto& entry : found) copies.push_back(std::move(entry.second));
  return copies;
}

bool PutBackKeptCopy(const TKeptCopy& kept) {
  const std::optional<std::string> bytes = ReadRegularFile(kept.Copy, MaxDocumentSize);
  if (!bytes || !WriteWholeFile(kept.Target, *bytes)) return false;
  RemoveKeptCopy(kept);
  return true;
}

void RemoveKeptCopy(const TKeptCopy& kept) {
  RemoveQuietly(kept.Copy);
  RemoveQuietly(kept.Copy + std::string(KeptTargetSuffix));
}

std::string ReadWholeFile(std::string_view name) {
  try {
    TFileBytes file = ReadFileBytes(name, MaxDocumentSize);
    switch (file.Status) {
      case TReadStatus::Read:
        return std::move(file.Bytes);
      case TReadStatus::Unreadable:
        return NotFoundMarker(name);
      case TReadStatus::TooLarge:
        break;
    }
  } catch (const std::exception&) {
  }
  return std::string(Const::MarkerFatal);
}
