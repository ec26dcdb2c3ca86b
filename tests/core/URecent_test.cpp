// The recent-files list: its rules as tables, and its file in a real folder.
#include "core/settings/URecent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

using TList = std::vector<std::string>;
using namespace std::string_literals;

TEST(URecent, WithRecentFile_putsThePathInFrontOnceAndKeepsEight) {
  // One entry over the limit: adding "0" has to drop both "8" and "9", so the result is cut to
  // eight, not just shortened by one.
  const TList nine{"1", "2", "3", "4", "5", "6", "7", "8", "9"};
  struct TCase {
    TList Before;
    std::string Path;
    TList After;
  } cases[] = {
      {{}, "/a.cfg", {"/a.cfg"}},
      {{"/a.cfg", "/b.cfg"}, "/c.cfg", {"/c.cfg", "/a.cfg", "/b.cfg"}},
      {{"/a.cfg", "/b.cfg", "/c.cfg"}, "/b.cfg", {"/b.cfg", "/a.cfg", "/c.cfg"}},
      {{"/a.cfg"}, "/a.cfg", {"/a.cfg"}},
      {{"1", "2", "3", "4", "5", "6", "7", "8"}, "new", {"new", "1", "2", "3", "4", "5", "6", "7"}},
      {{"1", "2", "3", "4", "5", "6", "7", "8"}, "8", {"8", "1", "2", "3", "4", "5", "6", "7"}},
      {nine, "0", {"0", "1", "2", "3", "4", "5", "6", "7"}},
  };
  for (const TCase& c : cases) EXPECT_EQ(WithRecentFile(c.Before, c.Path), c.After) << c.Path;
  // The parentheses around TList keep the macro from splitting its argument at the comma inside
  // the braces.
  EXPECT_EQ(WithoutRecentFile({"/a", "/b", "/c"}, "/b"), (TList{"/a", "/c"}));
  EXPECT_EQ(WithoutRecentFile({"/a"}, "/x"), (TList{"/a"}));
}

// A line with a control character (NUL, tab, DEL) is dropped whole, while bytes above 0x7F stay.
// Of doubles the first is kept, and entries after the eighth are ignored.
TEST(URecent, ParseRecentFiles_damagedTextsGiveAUsableList) {
  struct TCase {
    // The case with a NUL needs the s suffix, since a plain literal would end at that byte.
    std::string Bytes;
    TList Files;
  } cases[] = {
      {"", {}},
      {"/a.cfg\r\n/b.cfg\r\n", {"/a.cfg", "/b.cfg"}},
      {"/a.cfg\n/b.cfg\r/c.cfg", {"/a.cfg", "/b.cfg", "/c.cfg"}},  // any line end, none at the end
      {"\r\n\r\n/a.cfg\r\n\r\n", {"/a.cfg"}},
      {"/a.cfg\r\n/a.cfg\r\n/b.cfg", {"/a.cfg", "/b.cfg"}},
      {"/a\0b.cfg\r\n/t\tab\r\n\x7F\r\n/ok"s, {"/ok"}},
      {"C:\\ZD\\server.cfg\r\n/M\xFCller.cfg", {"C:\\ZD\\server.cfg", "/M\xFCller.cfg"}},
      {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10", {"1", "2", "3", "4", "5", "6", "7", "8"}},
  };
  for (const TCase& c : cases) EXPECT_EQ(ParseRecentFiles(c.Bytes), c.Files) << c.Bytes;
  const TList list{"/a b.cfg", "C:\\x.cfg"};
  EXPECT_EQ(FormatRecentFiles(list), "/a b.cfg\r\nC:\\x.cfg\r\n");
  EXPECT_EQ(ParseRecentFiles(FormatRecentFiles(list)), list);
}

TEST(URecent, ListFile_besideTheSettingsWrittenWholeAndReadSafely) {
  TTempDir dir;
  const std::string file = RecentFilesPath(dir.Path("vsl.ini"));
  EXPECT_EQ(file, dir.Path("recent.txt"));
  EXPECT_EQ(LoadRecentFiles(file), TList{});  // missing

  ASSERT_TRUE(SaveRecentFiles(file, {"/a.cfg", "/b.cfg"}));
  // Reads the raw bytes, so the CR LF after the last entry is checked too, which loading alone
  // would not show.
  EXPECT_EQ(TTempDir::Read(file), "/a.cfg\r\n/b.cfg\r\n");
  EXPECT_EQ(LoadRecentFiles(file), (TList{"/a.cfg", "/b.cfg"}));

  const std::string nested = dir.Path("new/folder/recent.txt");  // the folder is made
  ASSERT_TRUE(SaveRecentFiles(nested, {"/c.cfg"}));
  EXPECT_EQ(LoadRecentFiles(nested), TList{"/c.cfg"});

  // 1 MiB of plain characters without a line end must load as an empty list, not as one huge
  // entry.
  dir.Write("huge/recent.txt", std::string(1 << 20, 'x'));
  EXPECT_EQ(LoadRecentFiles(dir.Path("huge/recent.txt")), TList{});
  EXPECT_EQ(LoadRecentFiles(dir.Dir()), TList{});  // a folder
  // Relies on the write above: huge/recent.txt is a file, so no folder of that name can be made
  // for x, and saving reports false.
  EXPECT_FALSE(SaveRecentFiles(dir.Path("huge/recent.txt/x"), {"/a"}));
}

TEST(URecent, AbsoluteFilePath_resolvesAgainstTheCurrentFolder) {
  // Taken at run time, so the test holds from whatever folder it is started in.
  const std::filesystem::path here = std::filesystem::current_path();
  const std::string expected = (here / "s.cfg").lexically_normal().string();
  EXPECT_EQ(AbsoluteFilePath("s.cfg"), expected);
  // Neither the folder a nor s.cfg is created here; the dots are resolved in the path's text.
  EXPECT_EQ(AbsoluteFilePath("./a/../s.cfg"), expected);
  EXPECT_EQ(AbsoluteFilePath(expected), expected);
}

}  // namespace
