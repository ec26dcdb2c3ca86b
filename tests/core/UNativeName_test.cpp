// The one conversion between the program's byte-string names and the system's file names.
#include "core/text/UNativeName.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(IsValidUtf8, AcceptsWellFormedUtf8Only) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", true},
      {"plain.cfg", true},
      {"Tom\xE2\x80\x99s.cfg", true},  // U+2019
      {"\xC5\x81ukasz", true},         // U+0141
      {"\xF0\x9F\x98\x80", true},      // U+1F600, four bytes
      {"Tom\x92s.cfg", false},         // code page 1252
      {"caf\xE9", false},              // Latin-1
      {"\xC0\xAF", false},             // overlong "/"
      {"\xED\xA0\x80", false},         // a surrogate
      {"\xE2\x80", false},             // cut short
      {"\xF4\x90\x80\x80", false},     // above U+10FFFF
      // ASCII is passed eight bytes at a time: what follows it is still read.
      {"settings\xC5\x81ukasz.cfg", true},
      {"settings.cfg\xE9", false},
      {"settings.cfg12345\xE2\x80", false},
  };
  for (const auto& [bytes, valid] : cases) EXPECT_EQ(IsValidUtf8(bytes), valid) << bytes;
}

// A name comes back from the path made of it: UTF-8 as it stands; on Windows a code-page name
// comes back as the same characters in UTF-8.
TEST(NativePath, ANameComesBackFromItsPath) {
  for (const std::string name : {"C:\\zd\\server.cfg", "Tom\xE2\x80\x99s.cfg", "\xC5\x81ukasz"})
    EXPECT_EQ(NameOfPath(NativePath(name)), name);
#ifdef _WIN32
  EXPECT_EQ(NativePath("Tom\x92s.cfg").wstring(), L"Tom\u2019s.cfg");
  EXPECT_EQ(NameOfPath(NativePath("Tom\x92s.cfg")), "Tom\xE2\x80\x99s.cfg");
  EXPECT_EQ(WideName("\xC5\x81ukasz"), L"\u0141ukasz");
#endif
}

}  // namespace
