// Line-end kinds, writing them back, and telling text from other files.
#include "core/text/ULineEnds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

TEST(ULineEnds, LineEndsOf_findsTheMajorityAndWhetherOthersStandAmongIt) {
  struct TCase {
    std::string Bytes;
    TLineEnd Kind;
    bool Mixed;
  } cases[] = {
      {"", TLineEnd::Lf, false},  // the fallback
      {"one line", TLineEnd::Lf, false},
      {"a\nb\n", TLineEnd::Lf, false},
      {"a\r\nb\r\n", TLineEnd::CrLf, false},
      {"a\rb\rc", TLineEnd::Cr, false},
      {"a\nb\nc\r\nd", TLineEnd::Lf, true},
      {"a\r\nb\r\nc\nd", TLineEnd::CrLf, true},
      {"a\nb\r\n", TLineEnd::CrLf, true},  // a tie goes to CR LF
      {"a\rb\n", TLineEnd::Lf, true},      // then to LF
      {"a\r\r\n", TLineEnd::CrLf, true},   // a CR before a CR LF is a line end of its own
      {"\n\r", TLineEnd::Lf, true},        // LF then CR is two line ends, not one
  };
  for (const TCase& c : cases) {
    const TLineEnds ends = LineEndsOf(c.Bytes, TLineEnd::Lf);
    EXPECT_EQ(ends.Kind, c.Kind) << c.Bytes;
    EXPECT_EQ(ends.Mixed, c.Mixed) << c.Bytes;
  }
  EXPECT_EQ(LineEndsOf("x", TLineEnd::CrLf).Kind, TLineEnd::CrLf);
}

TEST(ULineEnds, WithLineEnds_writesEachEditorLineBreakAsTheKindAsks) {
  const std::string text = "a\r\nb\r\n\r\nc";
  EXPECT_EQ(WithLineEnds(text, TLineEnd::CrLf), text);
  EXPECT_EQ(WithLineEnds(text, TLineEnd::Lf), "a\nb\n\nc");
  EXPECT_EQ(WithLineEnds(text, TLineEnd::Cr), "a\rb\r\rc");
  EXPECT_EQ(WithLineEnds("", TLineEnd::Lf), "");
  EXPECT_EQ(WithLineEnds("\r\n", TLineEnd::Lf), "\n");
  // A file read into the editor (CR LF) and written back with its own kind is its bytes again.
  const struct {
    std::string File, Editor;
  } files[] = {{"x\ny\n", "x\r\ny\r\n"}, {"x\ry", "x\r\ny"}, {"x\r\ny", "x\r\ny"}};
  for (const auto& f : files)
    EXPECT_EQ(WithLineEnds(f.Editor, LineEndsOf(f.File, TLineEnd::CrLf).Kind), f.File);
}

TEST(ULineEnds, LooksBinary_programsAreNotTextButAFewNulsInAConfigurationAre) {
  std::string config;
  for (int i = 0; i < 50; ++i) config += "sv_hostname \"My Server\"\r\n";
  EXPECT_FALSE(LooksBinary(config));
  EXPECT_FALSE(LooksBinary(config + "\0\0\0"s + config));
  EXPECT_FALSE(LooksBinary("a\tb\fc\x1A"));
  EXPECT_FALSE(LooksBinary(""));
  EXPECT_FALSE(LooksBinary("M\xFCller \xE2\x80\x93 UTF-8"));
  const std::string elf =
      "\x7F"
      "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0\x3E\0\x01\0\0\0"s;
  EXPECT_TRUE(LooksBinary(elf + config.substr(0, 40)));
  EXPECT_TRUE(LooksBinary("s\0e\0t\0 \0x\0"s));  // UTF-16 is no configuration the server reads
}

}  // namespace

namespace {

TEST(ULineEnds, LineStartsOf_breaksLinesAsThePanesDo) {
  struct TCase {
    std::string Bytes;
    std::vector<std::string> Lines;
  } cases[] = {
      {"", {""}},
      {"a", {"a"}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\r\n", {"a", ""}},
      {"\n\r\r\n", {"", "", "", ""}},
      {std::string(100, 'x') + "\r\n" + std::string(70, 'y'),
       {std::string(100, 'x'), std::string(70, 'y')}},
      // Line ends are found 64 bytes at a time: a CR LF, a lone CR and a last CR at the edge.
      {std::string(63, 'x') + "\r\ny", {std::string(63, 'x'), "y"}},
      {std::string(63, 'x') + "\rz\n", {std::string(63, 'x'), "z", ""}},
      {std::string(63, 'x') + "\r", {std::string(63, 'x'), ""}},
      {std::string(64, 'x') + "\n\r", {std::string(64, 'x'), "", ""}},
  };
  for (const TCase& c : cases) {
    const std::vector<uint32_t> starts = LineStartsOf(c.Bytes);
    std::vector<std::string> lines;
    for (size_t i = 0; i < starts.size(); ++i)
      lines.push_back(c.Bytes.substr(starts[i], LineContentEnd(c.Bytes, starts, i) - starts[i]));
    EXPECT_EQ(lines, c.Lines) << c.Bytes;
  }
}

}  // namespace
