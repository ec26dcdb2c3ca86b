// The editor's state file: values by key, the file's text, and the file in a real folder.
#include "core/settings/UState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

using namespace std::string_literals;
using TList = std::vector<std::string>;

TEST(UState, Values_readBackByKeyInAnyCaseAndFallBackWhenMissingOrMalformed) {
  TState state;
  ASSERT_TRUE(state.Set("window.width", "900"));
  ASSERT_TRUE(state.SetBool("window.maximized", true));
  ASSERT_TRUE(state.Set("run.hostname", "say \"hi\""));
  EXPECT_EQ(state.Get("WINDOW.Width"), "900");
  EXPECT_EQ(state.Get("missing", "x"), "x");
  EXPECT_FALSE(state.Find("missing"));
  EXPECT_TRUE(state.GetBool("window.maximized", false));

  // The whole text must be a number within the bounds: a leading blank or trailing letters give
  // the fallback, not the 12 a strtol would read. 5001 is one past the upper bound, and the twenty
  // digits overflow int64_t.
  struct TCase {
    std::string Text;
    int64_t Value;  // GetInt(key, -1, -5000, 5000)
  } ints[] = {{"640", 640},
              {"-20", -20},
              {"", -1},
              {"12px", -1},
              {" 12", -1},
              {"5001", -1},
              {"99999999999999999999", -1}};
  for (const TCase& c : ints) {
    // Reuses one key, so a malformed text must give the fallback and not the number stored before
    // it.
    state.Set("n", c.Text);
    EXPECT_EQ(state.GetInt("n", -1, -5000, 5000), c.Value) << c.Text;
  }
  for (const char* text : {"yes", "", "2"}) {
    state.Set("b", text);
    EXPECT_TRUE(state.GetBool("b", true)) << text;
  }

  // Nothing the file could not give back is taken.
  for (const std::string& key : {""s, "two words"s, "quo\"te"s, "tab\t"s, "//c"s})
    EXPECT_FALSE(state.Set(key, "v")) << key;
  // The s suffix keeps the NUL inside the third value; a plain literal would end at "a".
  for (const std::string& value : {"a\rb"s, "a\nb"s, "a\0b"s, "\x1B"s})
    EXPECT_FALSE(state.Set("window.width", value)) << value;
  // A refused Set leaves the earlier value as it was.
  EXPECT_EQ(state.Get("window.width"), "900");
}

TEST(UState, Lists_replaceTheKeyInItsPlaceAndMergeKeepsOtherKeys) {
  TState state;
  state.Set("a", "1");
  state.SetList("run.pwad", {"x.wad", "y.wad"});
  state.Set("z", "2");
  EXPECT_EQ(state.GetList("run.pwad"), (TList{"x.wad", "y.wad"}));
  // Get on a key with several values gives the first.
  EXPECT_EQ(state.Get("run.pwad"), "x.wad");
  state.SetList("RUN.PWAD", {"q.wad"});
  // The new list takes the old one's place between a and z, and the key takes its latest spelling.
  EXPECT_EQ(FormatState(state), "a \"1\"\r\nRUN.PWAD \"q.wad\"\r\nz \"2\"\r\n");
  state.SetList("run.pwad", {});
  EXPECT_FALSE(state.Find("run.pwad"));

  // What another part of the program stored under its own keys survives a merge of ours.
  TState theirs;
  theirs.Set("console.wrap", "1");
  theirs.Set("window.x", "10");
  TState ours;
  ours.Set("window.x", "40");
  ours.SetList("run.arg", {"+a", "+b"});
  // On a shared key the argument wins: window.x goes from 10 to 40.
  theirs.Merge(ours);
  EXPECT_EQ(theirs.Get("console.wrap"), "1");
  EXPECT_EQ(theirs.Get("window.x"), "40");
  EXPECT_EQ(theirs.GetList("run.arg"), (TList{"+a", "+b"}));
}

TEST(UState, ParseState_readsItsOwnTextBackAndSkipsOnlyDamagedLines) {
  TState state;
  state.Set("window.geometry", "10 20 900 600");
  state.Set("empty", "");
  state.Set("quoted", "\"+sv_hostname \"My Server\"\"");
  state.Set("latin1", "M\xFCller\t.wad");
  // Equal values in a list are kept, not folded into one.
  state.SetList("run.pwad", {"a.wad", "a.wad"});
  EXPECT_EQ(ParseState(FormatState(state)), state);

  // Lines end at \n, \r\n or a lone \r. A key with a control byte and an empty key are dropped,
  // while a bare value and an unclosed quote are still read, which leaves three entries.
  const TState read =
      ParseState("// a comment\n  w \"1\"\r\nbare value\rx\x01y \"2\"\n\nnoquote \"open\n\"\"\n");
  EXPECT_EQ(read.Get("w"), "1");
  EXPECT_EQ(read.Get("bare"), "value");
  EXPECT_FALSE(read.Find("x\x01y"));
  EXPECT_EQ(read.Get("noquote"), "open");
  EXPECT_EQ(read.AllEntries().size(), 3u) << FormatState(read);
}

TEST(UState, StateFile_besideTheSettingsWrittenWholeAndUpdatedByMerge) {
  TTempDir dir;
  const std::string file = StateFilePath(dir.Path("sub/vsl.ini"));
  EXPECT_EQ(file, dir.Path("sub/state.ini"));
  EXPECT_TRUE(LoadState(file).Empty());  // missing file

  TState first;
  first.Set("console.wrap", "1");
  ASSERT_TRUE(SaveState(file, first));  // makes the folder
  TState mine;
  mine.SetInt("window.width", 800);
  // mine holds only window.width, so console.wrap can come back only if the update merges into
  // what the file held.
  ASSERT_TRUE(UpdateState(file, mine));
  const TState back = LoadState(file);
  EXPECT_EQ(back.Get("console.wrap"), "1");
  EXPECT_EQ(back.GetInt("window.width", 0), 800);

  // A folder in the file's place cannot be written: the write fails and says so.
  const std::string folder = dir.Path("folder.ini");
  std::filesystem::create_directories(folder);
  EXPECT_FALSE(SaveState(folder, mine));
  EXPECT_TRUE(LoadState(folder).Empty());

  // A file far larger than any state is no state.
  const std::string big = dir.Path("big.ini");
  // 2 << 20 is 2097152 bytes of key, followed by a quoted value in the usual form. The temporary
  // stream closes at the end of the statement, so the file is complete before it is loaded.
  std::ofstream(big, std::ios::binary) << std::string(size_t{2} << 20, 'k') << " \"v\"";
  EXPECT_TRUE(LoadState(big).Empty());
}

}  // namespace
