// File slots and whole-file reads on real temporary files, devices and FIFOs.
#include "core/text/UTxtFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <optional>
#include <vector>

#include "core/text/UConst.h"
#include "core/text/UNativeName.h"
#include "support/FakeUser.h"
#include "support/ScopedState.h"
#include "support/TempDir.h"

#ifdef _WIN32
#include <windows.h>

#include <chrono>
#include <memory>
#include <thread>

#include "support/LockedFile.h"
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "support/AsOrdinaryUser.h"
#include "support/FileSizeLimit.h"
#endif

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
unsigned long ProcessId() { return GetCurrentProcessId(); }
#else
unsigned long ProcessId() { return static_cast<unsigned long>(getpid()); }
#endif

std::string BaseOf(const std::string& path) { return fs::path(path).filename().string(); }

std::vector<std::string> ReadAllLines(const std::string& path) {
  std::vector<std::string> lines;
  EXPECT_TRUE(OpenRead(0, path));
  std::string line = "untouched";
  while (ReadLine(0, line)) lines.push_back(line);
  EXPECT_EQ(lines.empty() ? std::string("untouched") : lines.back(), line)
      << "a failing ReadLine must leave the line alone";
  EXPECT_TRUE(CloseSlot(0));
  return lines;
}

struct TReadCase {
  std::string Bytes;
  std::vector<std::string> Lines;
};

TEST(UTxtFile, ReadLineEndsLinesAtCrLfCrAndLfAndStopsAtCtrlZ) {
  TTempDir dir;
  TFakeUser user;
  const TReadCase cases[] = {
      {"a\r\nb\r\nc\r\n", {"a", "b", "c"}},
      {"a\r\nb", {"a", "b"}},
      {"", {}},
      {"a\nb\nc", {"a", "b", "c"}},  // bare LF ends a line too
      {"a\rb\r", {"a", "b"}},
      {"a\r\n\x1a"
       "b",
       {"a"}},
      {"x\x1a", {"x"}},
      {"a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"\xff\xfe\x80\r\n", {"\xff\xfe\x80"}},
  };
  for (const TReadCase& c : cases) {
    const std::string path = dir.Write("lines.txt", c.Bytes);
    EXPECT_EQ(ReadAllLines(path), c.Lines) << "file [" << c.Bytes << "]";
  }
  EXPECT_TRUE(user.Shown.empty());
}

TEST(UTxtFile, SlotsInTheWrongStateAnswerFalseSilently) {
  TTempDir dir;
  TFakeUser user;
  std::string line;
  EXPECT_FALSE(CloseSlot(3));
  EXPECT_FALSE(ReadLine(3, line));
  EXPECT_FALSE(WriteLine(3, "x"));
  EXPECT_FALSE(OpenRead(16, dir.Write("a.txt", "a")));
  EXPECT_FALSE(OpenRead(1, dir.Path("missing.txt")));
  EXPECT_FALSE(CloseSlot(1));  // a failed open leaves the slot closed

  ASSERT_TRUE(OpenRead(2, dir.Path("a.txt")));
  EXPECT_FALSE(WriteLine(2, "x"));
  EXPECT_TRUE(CloseSlot(2));
  ASSERT_TRUE(OpenWrite(2, dir.Path("b.txt")));
  EXPECT_FALSE(ReadLine(2, line));
  EXPECT_TRUE(CloseSlot(2));
  EXPECT_TRUE(user.Shown.empty());
}

TEST(UTxtFile, OpenReadRefusesFoldersFifosAndDevicesAtOnce) {
  TTempDir dir;
#ifdef _WIN32
  const std::vector<std::string> names = {dir.Dir(), "NUL", ""};
#else
  const std::string fifo = dir.Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::vector<std::string> names = {dir.Dir(), fifo, "/dev/zero", ""};
#endif
  for (const std::string& name : names) {
    EXPECT_FALSE(OpenRead(0, name)) << name;
    EXPECT_FALSE(MayReadFile(name, MaxDocumentSize)) << name;
  }
}

// A temporary file that stands where a save would put its own, another save's or a stale one,
// is never written over or taken for the new file.
TEST(UTxtFile, AnExistingTemporaryNameIsNeverWrittenOver) {
  TTempDir dir;
  const std::string path = dir.Write("server.cfg", "old");
  const std::vector<std::string> others = {
      dir.Write("server.cfg.tmp0", "another save's"),
      dir.Write(BaseOf(TempNameFor(path, static_cast<long>(ProcessId()), 0)), "another save's"),
      dir.Write(BaseOf(TempNameFor(path, static_cast<long>(ProcessId()), 1)), "another save's")};
  ASSERT_TRUE(WriteWholeFile(path, "new"));
  EXPECT_EQ(TTempDir::Read(path), "new");
  for (const std::string& other : others) EXPECT_EQ(TTempDir::Read(other), "another save's");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Root), fs::directory_iterator()), 4);
}

// Names are bytes: UTF-8 where they are valid UTF-8, else (on Windows) the code page's, as a
// Latin-1 text of the editor holds them; each names the one file.
TEST(UTxtFile, NamesOutsideAsciiNameTheSameFileInEveryCall) {
  TTempDir dir;
  const std::string utf8 = dir.Path("Tom\xE2\x80\x99s.cfg");  // "Tom’s.cfg"
  ASSERT_TRUE(WriteWholeFile(utf8, "a 1\r\n"));
  EXPECT_TRUE(fs::is_regular_file(dir.Root / fs::path(u8"Tom\u2019s.cfg")));
  EXPECT_EQ(ReadWholeFile(utf8), "a 1\r\n");
  EXPECT_TRUE(MayWriteFile(utf8));
  ASSERT_TRUE(OpenWrite(0, utf8));
  ASSERT_TRUE(WriteLine(0, "b 2"));
  ASSERT_TRUE(CloseSlot(0));
  EXPECT_EQ(ReadAllLines(utf8), std::vector<std::string>{"b 2"});
#ifdef _WIN32
  const std::string codePage = dir.Path("Tom\x92s.cfg");  // the same name in code page 1252
  EXPECT_EQ(ReadWholeFile(codePage), "b 2\r\n");
  EXPECT_EQ(ReadAllLines(codePage), std::vector<std::string>{"b 2"});
#endif
  const std::string folder = dir.Path("\xC5\x81ukasz");  // "Łukasz"
  fs::create_directories(NativePath(folder));
  EXPECT_TRUE(FolderTakesNewFiles(folder));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Root), fs::directory_iterator()), 2);
}

TEST(UTxtFile, WriteReplacesTheFileWithLinesEndedByCrLf) {
  TTempDir dir;
  const std::string path = dir.Write("out.txt", "old content that is longer");
  ASSERT_TRUE(OpenWrite(0, path));
  ASSERT_TRUE(WriteLine(0, "x"));
  ASSERT_TRUE(WriteLine(0, ""));
  ASSERT_TRUE(WriteLine(0, "y\xff"));
  ASSERT_TRUE(CloseSlot(0));
  EXPECT_EQ(TTempDir::Read(path), "x\r\n\r\ny\xff\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Root), fs::directory_iterator()), 1)
      << "no temporary file is left beside the target";
}

#ifdef _WIN32
// A program that holds the file for a moment (a virus scanner, an indexer) delays the save
// instead of failing it.
TEST(UTxtFile, AFileHeldForAMomentIsReplacedOnceItIsFree) {
  TTempDir dir;
  const std::string path = dir.Write("server.cfg", "old");
  ASSERT_TRUE(OpenWrite(0, path));
  ASSERT_TRUE(WriteLine(0, "new"));
  auto held = std::make_unique<TLockedFile>(path);
  ASSERT_TRUE(held->Active());
  std::thread release([&held] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    held.reset();
  });
  const bool closed = CloseSlot(0);
  release.join();
  EXPECT_TRUE(closed);
  EXPECT_EQ(TTempDir::Read(path), "new\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Root), fs::directory_iterator()), 1);
}

// The replace keeps the attributes of the file it replaces.
TEST(UTxtFile, WriteKeepsTheFilesAttributes) {
  TTempDir dir;
  const std::string target = dir.Write("real.ini", "old");
  const std::wstring wide = WideName(target);
  ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(OpenWrite(0, target));
  ASSERT_TRUE(WriteLine(0, "new"));
  ASSERT_TRUE(CloseSlot(0));
  EXPECT_EQ(TTempDir::Read(target), "new\r\n");
  EXPECT_TRUE(GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Root), fs::directory_iterator()), 1);
}
#endif

TEST(UTxtFile, WriteKeepsPermissionsAndWritesThroughALink) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need a privilege on Windows; file modes are attributes there";
#endif
  TTempDir dir;
  const std::string target = dir.Write("real.ini", "old");
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  const std::string link = dir.Path("link.ini");
  fs::create_symlink(target, link);
  ASSERT_TRUE(OpenWrite(0, link));
  ASSERT_TRUE(WriteLine(0, "new"));
  ASSERT_TRUE(CloseSlot(0));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(TTempDir::Read(target), "new\r\n");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  // A relative link to a file not made yet: the file appears where the link points.
  const std::string pending = dir.Path("pending.ini");
  fs::create_symlink("made-later.ini", pending);
  ASSERT_TRUE(OpenWrite(0, pending));
  ASSERT_TRUE(WriteLine(0, "first"));
  ASSERT_TRUE(CloseSlot(0));
  EXPECT_TRUE(fs::is_symlink(pending));
  EXPECT_EQ(TTempDir::Read(dir.Path("made-later.ini")), "first\r\n");
}

TEST(UTxtFile, FailedWritesLeaveTheOldFileAsItWas) {
  TTempDir dir;
  TFakeUser user;
  const std::string path = dir.Write("keep.ini", "old");

  // An abandoned write never reaches the target.
  ASSERT_TRUE(OpenWrite(0, path));
  ASSERT_TRUE(WriteLine(0, "half"));
  AbandonSlot(0);
  EXPECT_EQ(TTempDir::Read(path), "old");

  bool ok;
  {
#ifdef _WIN32
    // Another program holds the file open, without sharing, while the write completes.
    ASSERT_TRUE(OpenWrite(0, path));
    TLockedFile held(path);
    ASSERT_TRUE(held.Active());
    ok = WriteLine(0, std::string(100000, 'x'));
    ok = CloseSlot(0) && ok;
#else
    // A disk that fills up: writes past the size limit fail as on a full disk.
    TFileSizeLimit full(8);
    ASSERT_TRUE(full.Active);
    ok = OpenWrite(0, path);
    ok = ok && WriteLine(0, std::string(100000, 'x'));
    ok = CloseSlot(0) && ok;
#endif
  }
  EXPECT_FALSE(ok);
  EXPECT_FALSE(CloseSlot(0)) << "the slot is closed after the failed close";
  EXPECT_EQ(TTempDir::Read(path), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Root), fs::directory_iterator()), 1);

  // A folder that cannot take a new file.
#ifndef _WIN32
  EXPECT_FALSE(OpenWrite(0, "/proc/vostrel-test.ini"));
#endif
  EXPECT_FALSE(OpenWrite(0, dir.Path("no/such/folder.ini")));
  EXPECT_TRUE(user.Shown.empty());
}

TEST(UTxtFile, ANameWithANulByteNamesNoFile) {
  TTempDir dir;
  dir.Write("a.cfg", "a");
  const std::string name = dir.Path("a.cfg") + std::string(1, '\0') + "x";
  EXPECT_EQ(ReadWholeFile(name), "[ERROR: File not found! - " + name + "]");
  EXPECT_FALSE(OpenRead(0, name));
  EXPECT_FALSE(OpenWrite(0, name));
  EXPECT_EQ(TTempDir::Read(dir.Path("a.cfg")), "a");
}

// A file the user may not write stays as it is, although its folder would let a new file
// take its place. Root may write anything, so the check runs as an ordinary user.
TEST(UTxtFile, AFileTheUserMayNotWriteIsNotReplaced) {
  TTempDir dir;
  const std::string path = dir.Write("vsl.ini", "old");
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
#ifdef _WIN32
  // The read-only attribute; the user's own folder takes new files.
  EXPECT_FALSE(MayWriteFile(path));
  EXPECT_FALSE(OpenWrite(0, path));
  EXPECT_FALSE(WriteWholeFile(path, "new"));
#else
  fs::permissions(dir.Root, fs::perms::all);
  EXPECT_EQ(AsOrdinaryUser([&] { return std::string(OpenWrite(0, path) ? "opened" : "refused"); }),
            "refused");
#endif
  EXPECT_EQ(TTempDir::Read(path), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Root), fs::directory_iterator()), 1);
}

TEST(UTxtFile, DevicesAreWrittenInPlaceAndAFullDeviceFails) {
#ifdef _WIN32
  ASSERT_TRUE(OpenWrite(0, "NUL"));
  EXPECT_TRUE(WriteLine(0, "x"));
  EXPECT_TRUE(CloseSlot(0));
  EXPECT_TRUE(WriteWholeFile("NUL", "x"));
  GTEST_SKIP() << "Windows has no device that is always full";
#endif
  ASSERT_TRUE(OpenWrite(0, "/dev/full"));
  const bool wrote = WriteLine(0, std::string(100000, 'x'));
  const bool closed = CloseSlot(0);
  EXPECT_FALSE(wrote && closed);
  if (!closed) {
    EXPECT_FALSE(CloseSlot(0));
  }
  EXPECT_TRUE(fs::is_character_file("/dev/full")) << "the device must never be renamed over";

  ASSERT_TRUE(OpenWrite(0, "/dev/null"));
  EXPECT_TRUE(WriteLine(0, "x"));
  EXPECT_TRUE(CloseSlot(0));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// The editor's save: the same writer as the slots, with the document's bytes as they stand.
#ifdef _WIN32
TEST(UTxtFile, WriteWholeFileWritesExactBytesOrLeavesTheOldFile) {
  TTempDir dir;
  const std::string target = dir.Write("real.cfg", "old");
  ASSERT_TRUE(WriteWholeFile(target, "a 1\r\nb\xff"));
  EXPECT_EQ(TTempDir::Read(target), "a 1\r\nb\xff") << "no line break is added";
  ASSERT_TRUE(WriteWholeFile(target, ""));
  EXPECT_EQ(TTempDir::Read(target), "");
  EXPECT_TRUE(WriteWholeFile(dir.Path("new.cfg"), "n"));
  EXPECT_EQ(TTempDir::Read(dir.Path("new.cfg")), "n");

  const std::string kept = dir.Write("kept.cfg", "old");
  {
    TLockedFile held(kept);  // held by another program the whole time
    ASSERT_TRUE(held.Active());
    EXPECT_FALSE(WriteWholeFile(kept, std::string(100000, 'x')));
  }
  EXPECT_EQ(TTempDir::Read(kept), "old");
  EXPECT_FALSE(WriteWholeFile(dir.Path("gone\\x.cfg"), "x"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Root), fs::directory_iterator()), 3)
      << "no temporary file is left beside the targets";
}
#else
TEST(UTxtFile, WriteWholeFileWritesExactBytesOrLeavesTheOldFile) {
  TTempDir dir;
  const std::string target = dir.Write("real.cfg", "old");
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const std::string link = dir.Path("link.cfg");
  fs::create_symlink("real.cfg", link);
  ASSERT_TRUE(WriteWholeFile(link, "a 1\r\nb\xff"));
  EXPECT_EQ(TTempDir::Read(target), "a 1\r\nb\xff") << "no line break is added";
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(WriteWholeFile(target, ""));
  EXPECT_EQ(TTempDir::Read(target), "");
  EXPECT_TRUE(WriteWholeFile(dir.Path("new.cfg"), "n"));
  EXPECT_EQ(TTempDir::Read(dir.Path("new.cfg")), "n");

  const std::string kept = dir.Write("kept.cfg", "old");
  {
    TFileSizeLimit full(8);
    ASSERT_TRUE(full.Active);
    EXPECT_FALSE(WriteWholeFile(kept, std::string(100000, 'x')));
  }
  EXPECT_EQ(TTempDir::Read(kept), "old");
  EXPECT_FALSE(WriteWholeFile(dir.Path("gone/x.cfg"), "x"));
  EXPECT_FALSE(WriteWholeFile("/dev/full", std::string(100000, 'x')));
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_TRUE(WriteWholeFile("/dev/null", "x"));

  // A FIFO without a reader fails at once instead of waiting for one.
  const std::string fifo = dir.Path("fifo.cfg");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(WriteWholeFile(fifo, "x"));
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Root), fs::directory_iterator()), 5)
      << "no temporary file is left beside the targets";
}
#endif

TEST(UTxtFile, ReadWholeFileGivesBytesUnchangedOrAMarker) {
  TTempDir dir;
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(ReadWholeFile(dir.Write("all.bin", all)), all);
  EXPECT_EQ(ReadWholeFile(dir.Write("lf.cfg", "a\nb\n")), "a\nb\n");
  EXPECT_EQ(ReadWholeFile(dir.Write("empty.cfg", "")), "");

  const std::string readOnly = dir.Write("ro.cfg", "ro");
  fs::permissions(readOnly, fs::perms::owner_read);
  EXPECT_EQ(ReadWholeFile(readOnly), "ro");

#ifdef _WIN32
  const std::vector<std::string> names = {"C:\\ZD\\missing.cfg", dir.Dir(), "NUL", ""};
#else
  const std::string fifo = dir.Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::vector<std::string> names = {"C:\\ZD\\missing.cfg", dir.Dir(), fifo, "/dev/zero", ""};
#endif
  for (const std::string& name : names)
    EXPECT_EQ(ReadWholeFile(name), "[ERROR: File not found! - " + name + "]");
}

TEST(UTxtFile, ReadFileBytesTellsTooLargeFromUnreadable) {
  TTempDir dir;
  const std::string ten = dir.Write("ten.cfg", "0123456789");
  struct TCase {
    std::string Name;
    size_t Cap;
    TReadStatus Status;
  };
  std::vector<TCase> cases = {
      {ten, 10, TReadStatus::Read},
      {ten, 9, TReadStatus::TooLarge},
      {ten, std::numeric_limits<size_t>::max(), TReadStatus::Read},
      {dir.Path("missing.cfg"), 10, TReadStatus::Unreadable},
      {dir.Dir(), 10, TReadStatus::Unreadable},
  };
#ifndef _WIN32
  cases.insert(cases.end(),
               {
                   {"/dev/zero", 10, TReadStatus::Unreadable},
                   // Files that report no size are measured by reading them.
                   {"/proc/self/status", 10, TReadStatus::TooLarge},
                   {"/proc/self/status", std::numeric_limits<size_t>::max(), TReadStatus::Read},
                   {"/proc/self/status", MaxDocumentSize, TReadStatus::Read},
               });
#endif
  for (const auto& c : cases) {
    const TFileBytes file = ReadFileBytes(c.Name, c.Cap);
    EXPECT_EQ(file.Status, c.Status) << c.Name << " " << c.Cap;
    // Asked without reading, a file that reports no size passes whatever the cap.
    if (!c.Name.starts_with("/proc/")) {
      EXPECT_EQ(MayReadFile(c.Name, c.Cap), c.Status == TReadStatus::Read)
          << c.Name << " " << c.Cap;
    }
    if (c.Status != TReadStatus::Read) {
      EXPECT_EQ(file.Bytes, "") << c.Name;
    }
  }
  EXPECT_EQ(ReadFileBytes(ten, 10).Bytes, "0123456789");
#ifndef _WIN32
  EXPECT_NE(ReadRegularFile("/proc/self/status").value_or("").find("Name:"), std::string::npos);
#endif
}

#ifndef _WIN32
// A process id that no process holds any longer: a child that has ended and been waited for.
pid_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

std::vector<std::string> FolderEntries(const TTempDir& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.Root))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(UTxtFile, TemporaryNamesMarkTheProgramAndTheProcess) {
  EXPECT_EQ(TempNameFor("/c/vsl.ini", 1234, 0), "/c/vsl.ini.vostrel-1234-0.tmp");
  const struct {
    std::string Name;
    std::optional<long> Process;
  } cases[] = {
      {"vsl.ini.vostrel-1234-0.tmp", 1234},
      {"vsl.ini.vostrel-7-12.tmp", 7},
      {"vsl.ini.tmp99-3", 99},  // as earlier versions named them
      {"vsl.ini", std::nullopt},
      {"vsl.ini.vostrel-1234-0.tmp.bak", std::nullopt},
      {"vsl.ini.vostrel-1234.tmp", std::nullopt},
      {"vsl.ini.vostrel--0.tmp", std::nullopt},
      {"other.ini.vostrel-1234-0.tmp", std::nullopt},
      {"vsl.ini.tmp", std::nullopt},
      {"vsl.ini.tmp12-x", std::nullopt},
      {"vsl.ini.vostrel-99999999999999-0.tmp", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(TempProcessOf(c.Name, "/c/vsl.ini"), c.Process) << c.Name;
}

TEST(UTxtFile, ASaveRemovesTheTemporariesThatKilledSavesLeft) {
  TTempDir dir;
  TFakeUser user;
  const std::string target = dir.Write("vsl.ini", "old\r\n");
  // A save killed between writing and renaming: its temporary stays behind.
  const pid_t killed = fork();
  if (killed == 0) {
    const bool opened = OpenWrite(0, target) && WriteLine(0, "half");
    _exit(opened ? 0 : 1);
  }
  int status = 0;
  waitpid(killed, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string left = "vsl.ini.vostrel-" + std::to_string(killed) + "-0.tmp";
  ASSERT_EQ(FolderEntries(dir), (std::vector<std::string>{"vsl.ini", left}));

  const pid_t ended = EndedProcess();
  dir.Write("vsl.ini.tmp" + std::to_string(ended) + "-1", "older scheme");
  dir.Write("doom.cfg.vostrel-" + std::to_string(ended) + "-0.tmp", "another file's");
  const std::string running = "vsl.ini.vostrel-" + std::to_string(getppid()) + "-0.tmp";
  dir.Write(running, "a save in progress");
  fs::create_directory(dir.Path("vsl.ini.vostrel-" + std::to_string(ended) + "-2.tmp"));

  ASSERT_TRUE(OpenWrite(0, target));
  ASSERT_TRUE(WriteLine(0, "new"));
  ASSERT_TRUE(CloseSlot(0));
  EXPECT_EQ(TTempDir::Read(target), "new\r\n");
  std::vector<std::string> kept = {"doom.cfg.vostrel-" + std::to_string(ended) + "-0.tmp",
                                   "vsl.ini", running,
                                   "vsl.ini.vostrel-" + std::to_string(ended) + "-2.tmp"};
  std::sort(kept.begin(), kept.end());  // in name order, whatever the process ids
  EXPECT_EQ(FolderEntries(dir), kept);

  // The editor's save does the same beside its file.
  const std::string cfg = dir.Path("doom.cfg");
  ASSERT_TRUE(WriteWholeFile(cfg, "x 1\r\n"));
  EXPECT_FALSE(fs::exists(dir.Path("doom.cfg.vostrel-" + std::to_string(ended) + "-0.tmp")));
  EXPECT_TRUE(user.Shown.empty());
}

// A name whose links lead round in a loop names no file: the save fails, says why, and the
// links stay; so does the list of recent files.
TEST(UTxtFile, ASymbolicLinkLoopFailsTheSaveAndStays) {
  TTempDir dir;
  TFakeUser user;
  fs::create_symlink("t.cfg", dir.Path("t.cfg"));
  fs::create_symlink("b.cfg", dir.Path("a.cfg"));
  fs::create_symlink("a.cfg", dir.Path("b.cfg"));
  fs::create_symlink("recent.txt", dir.Path("recent.txt"));
  for (const std::string name : {"t.cfg", "a.cfg", "recent.txt"}) {
    std::string problem;
    EXPECT_FALSE(WriteWholeFile(dir.Path(name), "x 1\r\n", problem)) << name;
    EXPECT_EQ(problem, Const::MsgLinkLoop) << name;
    EXPECT_FALSE(OpenWrite(0, dir.Path(name))) << name;
  }
  for (const std::string name : {"a.cfg", "b.cfg", "recent.txt", "t.cfg"})
    EXPECT_TRUE(fs::is_symlink(dir.Path(name))) << name;
  EXPECT_EQ(FolderEntries(dir).size(), 4u) << "nothing was written beside the links";
  EXPECT_TRUE(user.Shown.empty());
}

// A file written where it stands (its folder takes no new file) has its old bytes kept in the
// user's folder first: gone after a save that completed or failed cleanly, left by a save
// that was killed, and then found and put back. Root writes anything, so each check runs as
// an ordinary user, in a folder it may not write, with a configuration folder it may.
class InPlaceSave : public ::testing::Test {
 protected:
  void SetUp() override {
    Path = Cfg.Write("server.cfg", "old 1\r\n");
    fs::permissions(Path, fs::perms::all);
    fs::permissions(Cfg.Root, fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(User.Root, fs::perms::all);
    Environment.Set("XDG_CONFIG_HOME", User.Dir());
  }
  void TearDown() override { fs::permissions(Cfg.Root, fs::perms::all); }

  // The kept folder's entries, as "NAME" with the process and attempt taken out.
  std::string KeptEntries() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(KeptCopiesFolder(), ec)) {
      const std::string name = entry.path().filename().string();
      const size_t second = name.find('-', name.find('-') + 1);
      names.push_back(name.substr(second + 1) + "=" + TTempDir::Read(entry.path().string()));
    }
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
  }

  TTempDir Cfg;
  TTempDir User;
  TScopedEnvironment Environment{"XDG_CONFIG_HOME", "HOME"};
  std::string Path;
};

TEST_F(InPlaceSave, theOldBytesAreKeptUntilTheSaveCompletesOrFailsCleanly) {
  const std::string answer = AsOrdinaryUser([&] {
    std::string problem;
    const bool saved = WriteWholeFile(Path, "new 2\r\n", problem);
    std::string seen = std::string(saved ? "saved " : "failed ") + TTempDir::Read(Path) + problem +
                       "[" + KeptEntries() + "] ";
    bool failed;
    {
      TFileSizeLimit full(200);  // room for the copy, not for the new bytes
      failed = !WriteWholeFile(Path, std::string(1000, 'x'), problem);
    }
    seen += std::string(failed ? "failed " : "saved ") + TTempDir::Read(Path) + problem + "[" +
            KeptEntries() + "]";
    return seen;
  });
  EXPECT_EQ(answer, "saved new 2\r\n[] failed new 2\r\n[]");
}

TEST_F(InPlaceSave, aSaveKilledMidwayLeavesTheCopyWhichIsFoundAndPutBack) {
  const std::string answer = AsOrdinaryUser([&] {
    const pid_t saver = fork();
    if (saver == 0) {
      if (OpenWrite(0, Path) && WriteLine(0, "half")) raise(SIGKILL);
      _exit(1);
    }
    int status = 0;
    waitpid(saver, &status, 0);
    std::string seen = WIFSIGNALED(status) ? "killed " : "not killed ";
    seen += "[" + TTempDir::Read(Path) + "] ";
    const std::vector<TKeptCopy> found = FindKeptCopies();
    if (found.size() != 1) return seen + std::to_string(found.size()) + " copies found";
    seen += (found[0].Target == Path ? "of the file " : "of " + found[0].Target + " ") +
            TTempDir::Read(found[0].Copy);
    seen += PutBackKeptCopy(found[0]) ? "put back " : "not put back ";
    return seen + TTempDir::Read(Path) + "[" + KeptEntries() + "]";
  });
  EXPECT_EQ(answer, "killed [] of the file old 1\r\nput back old 1\r\n[]");
}

TEST_F(InPlaceSave, aFailureThatCannotPutTheBytesBackLeavesTheCopy) {
  const std::string answer = AsOrdinaryUser([&] {
    bool saved;
    {
      const bool opened = OpenWrite(0, Path);
      TFileSizeLimit full(2);  // now not even the old bytes fit
      saved = opened && WriteLine(0, std::string(100, 'x')) && CloseSlot(0);
      AbandonSlot(0);
    }
    return std::string(saved ? "saved " : "failed ") + "[" + KeptEntries() + "]";
  });
  EXPECT_EQ(answer, "failed [server.cfg.target=" + Path + ", server.cfg=old 1\r\n]");
  EXPECT_EQ(FindKeptCopies().size(), 1u) << "the copy of a process that has ended is offered";
}

TEST_F(InPlaceSave, withoutRoomForACopyTheFileIsNotWritten) {
  fs::permissions(User.Root, fs::perms::owner_all);  // root's: the user may not write it
  const std::string answer = AsOrdinaryUser([&] {
    std::string problem;
    const bool saved = WriteWholeFile(Path, "new 2\r\n", problem);
    return std::string(saved ? "saved " : "refused ") + TTempDir::Read(Path) + problem;
  });
  EXPECT_EQ(answer, "refused old 1\r\n" + std::string(Const::MsgNoKeptCopy) + KeptCopiesFolder());
  Environment.Set("XDG_CONFIG_HOME", std::nullopt);
  Environment.Set("HOME", std::nullopt);
  EXPECT_EQ(KeptCopiesFolder(), "");
}
#endif

}  // namespace

TEST(UTxtFile, AbsolutePathKeepsTheFileItNamesFromTheCurrentFolder) {
  const fs::path here = fs::current_path();
  const fs::path elsewhere = here.root_path() / "etc" / "s.cfg";
  const struct {
    std::string Given;
    fs::path Expected;
  } cases[] = {
      {"s.cfg", here / "s.cfg"},
      {"./cfg/./s.cfg", here / "cfg" / "s.cfg"},
#ifdef _WIN32
      {"../s.cfg", here.parent_path() / "s.cfg"},  // Windows reads ".." by the name alone
#else
      {"../s.cfg", here / ".." / "s.cfg"},  // a linked folder gives ".." its own meaning
#endif
      {elsewhere.string(), elsewhere},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fs::path(AbsolutePath(c.Given)).make_preferred(),
              fs::path(c.Expected).make_preferred())
        << c.Given;
  EXPECT_EQ(AbsolutePath(""), "");
}

TEST(UTxtFile, ChangedOnDiskSeesOtherBytesOnly) {
  TTempDir dir;
  const std::string path = dir.Write("s.cfg", "a 1");
  const TFileVersion loaded = VersionOf(path, "a 1");
  ASSERT_EQ(loaded.Name, path);
  EXPECT_FALSE(ChangedOnDisk(loaded));
  fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(3));
  EXPECT_FALSE(ChangedOnDisk(loaded)) << "a new time over the same bytes";
  dir.Write("s.cfg", "b 2");
  fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(6));
  const std::optional<TFileVersion> now = ChangedOnDisk(loaded);
  ASSERT_TRUE(now);
  EXPECT_FALSE(ChangedOnDisk(*now));
  fs::remove(path);
  EXPECT_FALSE(ChangedOnDisk(loaded)) << "a file that is gone can be written anew";
  EXPECT_EQ(VersionOf(path, "b 2").Name, "");
  EXPECT_FALSE(ChangedOnDisk(TFileVersion{}));
}

// The digest is taken eight bytes at a time: a change of one byte, in a whole word or in the
// bytes left over after the last, tells the texts apart.
TEST(UTxtFile, VersionOf_digestTellsEveryOneByteChange) {
  TTempDir dir;
  const std::string path = dir.Write("s.cfg", "");
  const std::string text = "set sv_hostname \"x\"\r\n";
  for (size_t size = 1; size <= text.size(); ++size) {
    const std::string original = text.substr(0, size);
    const uint64_t digest = VersionOf(path, original).Digest;
    for (size_t at = 0; at < size; ++at) {
      std::string changed = original;
      changed[at] ^= 0x20;
      EXPECT_NE(VersionOf(path, changed).Digest, digest) << size << " " << at;
    }
    EXPECT_NE(VersionOf(path, original + '\0').Digest, digest) << size;
  }
}
