// File slots and whole-file reads on real temporary files, devices and FIFOs.
#include "core/text/UTxtFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "support/AsOrdinaryUser.h"
#include "support/FakeUser.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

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
  const std::string fifo = dir.Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& name : {dir.Dir(), fifo, std::string("/dev/zero"), std::string("")})
    EXPECT_FALSE(OpenRead(0, name)) << name;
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

TEST(UTxtFile, WriteKeepsPermissionsAndWritesThroughALink) {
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

  // A disk that fills up: writes past the size limit fail as on a full disk.
  bool ok;
  {
    TFileSizeLimit full(8);
    ASSERT_TRUE(full.Active);
    ok = OpenWrite(0, path);
    ok = ok && WriteLine(0, std::string(100000, 'x'));
    ok = CloseSlot(0) && ok;
  }
  EXPECT_FALSE(ok);
  EXPECT_FALSE(CloseSlot(0)) << "the slot is closed after the failed close";
  EXPECT_EQ(TTempDir::Read(path), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Root), fs::directory_iterator()), 1);

  // A folder that cannot take a new file.
  EXPECT_FALSE(OpenWrite(0, "/proc/vostrel-test.ini"));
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
  fs::permissions(dir.Root, fs::perms::all);
  EXPECT_EQ(AsOrdinaryUser([&] { return std::string(OpenWrite(0, path) ? "opened" : "refused"); }),
            "refused");
  EXPECT_EQ(TTempDir::Read(path), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Root), fs::directory_iterator()), 1);
}

TEST(UTxtFile, DevicesAreWrittenInPlaceAndAFullDeviceFails) {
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

  const std::string fifo = dir.Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& name : {std::string("C:\\ZD\\missing.cfg"), dir.Dir(), fifo,
                                  std::string("/dev/zero"), std::string("")})
    EXPECT_EQ(ReadWholeFile(name), "[ERROR: File not found! - " + name + "]");
}

}  // namespace
