// Text files outside the editor: 16 numbered line-by-line slots, and whole-file reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The largest document the editor loads and the command-line tool reads.
inline constexpr size_t MaxDocumentSize = size_t{256} << 20;

// Every slot operation answers true when its step completed. Input/output failures (missing
// file, denied access, disk errors, a slot in the wrong state) answer false silently; any
// other failure shows "Unexpected file error!" and answers false.
//
// A slot opened for writing writes a new file beside the target and puts it in the target's
// place only when CloseSlot has written everything, so a failure never damages the old file.
// Only where the folder cannot take a new file is a file the user may write written in place.
// A slot open for reading holds the whole file, read at the open; a file larger than maxBytes
// (some files under /proc report no size and never end) cannot be opened.
bool OpenRead(uint8_t slot, std::string_view name, size_t maxBytes = MaxDocumentSize);
bool OpenWrite(uint8_t slot, std::string_view name);
// A line ends at CR (with one LF after it), or at a bare LF; Ctrl-Z (26) ends the file.
bool ReadLine(uint8_t slot, std::string& line);
bool WriteLine(uint8_t slot, std::string_view line);
bool CloseSlot(uint8_t slot);
// Closes a slot without completing a write: the target keeps its old content.
void AbandonSlot(uint8_t slot);

// Writes a whole file the way the slots write theirs: a regular file is replaced only once the
// new bytes are complete beside it (flushed and synced, permissions kept, symbolic links
// followed); devices and FIFOs are written in place without blocking on the open. False when
// anything failed, in which case the file keeps its old content.
bool WriteWholeFile(std::string_view name, std::string_view bytes);
// The same; when there is more to tell the user than that the write failed (a symbolic-link
// loop, where the old contents are kept), problem says it in a sentence, else it is empty.
bool WriteWholeFile(std::string_view name, std::string_view bytes, std::string& problem);

// A file whose folder takes no new file is written over where it stands. Its old bytes are
// first kept in a copy in the user's own folder (KeptCopiesFolder), removed once the write has
// completed or the old bytes are back; a save killed meanwhile leaves the copy, and the next
// start offers it back. Where no copy can be made, the file is not written.
struct TKeptCopy {
  std::string Copy;    // the copy of the old bytes
  std::string Target;  // the file they came from
};
// UserConfigDir() + "kept/"; empty when there is no user folder.
std::string KeptCopiesFolder();
// The copies that saves of processes no longer running left behind, oldest process first.
std::vector<TKeptCopy> FindKeptCopies();
// Writes the copy's bytes into its target and removes the copy; false (the copy kept) when
// that failed.
bool PutBackKeptCopy(const TKeptCopy& kept);
void RemoveKeptCopy(const TKeptCopy& kept);

// The file's bytes unchanged, or "[ERROR: File not found! - NAME]" when it cannot be read
// (missing, a folder, not a regular file), or "[ERROR: Fatal error while a file operation!]"
// (larger than MaxDocumentSize, or no memory for it).
std::string ReadWholeFile(std::string_view name);

// A whole-file read that tells its failures apart: the file could not be read at all, or it
// is larger than the cap.
enum class TReadStatus { Read, Unreadable, TooLarge };
struct TFileBytes {
  TReadStatus Status = TReadStatus::Unreadable;
  std::string Bytes;  // the file's bytes when Status is Read
};
TFileBytes ReadFileBytes(std::string_view name, size_t maxBytes);

// The bytes of a regular file of at most maxBytes; nothing when it cannot be read, is no
// regular file (a folder, FIFO or device) or is larger.
std::optional<std::string> ReadRegularFile(std::string_view name,
                                           size_t maxBytes = std::numeric_limits<size_t>::max());

// True when a regular file of at most maxBytes opens for reading; nothing of it is read, so
// that asking costs the same for a file of any size.
bool MayReadFile(std::string_view name, size_t maxBytes);

// The not-found marker for a name.
std::string NotFoundMarker(std::string_view name);

// The file that a write to this name should change: symbolic links followed to their target,
// even one that does not exist yet.
std::string WriteTarget(std::string_view name);

// The name as seen from the current folder, made absolute without following links: a file
// named relative to where the program started keeps meaning that file wherever it is used.
// "." parts are dropped; ".." parts stay where the system keeps them (POSIX, where a linked
// folder gives them another meaning), while Windows resolves them by the name.
std::string AbsolutePath(std::string_view name);

// A file as the editor last loaded or saved it, to notice when another program changes it:
// its size and write time then, and a digest of the bytes it held.
struct TFileVersion {
  std::string Name;  // empty: no file known
  uintmax_t Size = 0;
  int64_t WriteTime = 0;
  uint64_t Digest = 0;
};
// The version of a file that now holds these bytes; no Name when the file cannot be examined.
TFileVersion VersionOf(std::string_view name, std::string_view bytes);
// The file's version now, when its bytes differ from the known version's; nothing when they
// are the same, when no file is known, or when the file is gone or cannot be read. A new write
// time over the same bytes (a copy, a touch) is no change.
std::optional<TFileVersion> ChangedOnDisk(const TFileVersion& known);

// The name of a save's temporary file beside its target: it names the program and the process
// that writes it ("vsl.ini.vostrel-1234-0.tmp"), so that a later save can tell a stale one.
std::string TempNameFor(std::string_view target, long processId, int attempt);
// The process id held by the name of a temporary beside the target, if it is one.
std::optional<long> TempProcessOf(std::string_view fileName, std::string_view target);
// Removes the temporaries beside the target whose process no longer runs: what saves that were
// killed left behind.
void RemoveStaleTemporaries(std::string_view target);

// True for an existing regular file that the user may write.
bool MayWriteFile(std::string_view name);
// True for an existing folder in which the user may create a file; empty names the current one.
bool FolderTakesNewFiles(std::string_view folder);
