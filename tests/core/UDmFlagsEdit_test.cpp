// The flag tables, the number <-> check boxes codec and the flags-line editing.
#include "core/dmflags/UDmFlagsEdit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dmflags/UDmFlagsTables.h"

namespace {

std::vector<int> CheckedItems(const TDmFlagsState& state) {
  std::vector<int> items;
  for (size_t i = 0; i < state.Checks.size(); ++i)
    if (state.Checks[i]) items.push_back(static_cast<int>(i));
  return items;
}

TDmFlagsState WithBox(uint8_t kind, std::string text) {
  TDmFlagsState state;
  SetKind(state, kind);
  state.EdFlags = std::move(text);
  NumberToChecks(state);
  return state;
}

// "\r\n" written as the paragraph sign keeps the line-editing table readable.
std::string Crlf(std::string s) {
  for (size_t p; (p = s.find("|")) != std::string::npos;) s.replace(p, 1, "\r\n");
  return s;
}

}  // namespace

TEST(FlagTables, everyLabelIsSpacesBitValueAndDescription) {
  const std::vector<std::string> dm = {"No healt items (DM)",
                                       "No powerups (DM)",
                                       "Weapons stay (DM)",
                                       "Falling damage (old)",
                                       "Falling damage (Hexen)",
                                       "- Not defined -",
                                       "Same map on exit (DM)",
                                       "Spawn farthest (DM)",
                                       "Force respawn (DM)",
                                       "No armor items (DM)",
                                       "No exit (DM)",
                                       "Infinite ammo",
                                       "No monsters",
                                       "Monsters respawn",
                                       "Items respawn",
                                       "Fast monsters",
                                       "No jumping",
                                       "No freelooking"};
  const std::vector<std::string> dm2 = {"(Not defined)",         "Player drops weapon",
                                        "Spawn where died (DM)", "Barrels respawn",
                                        "Respawn protection",    "Nice weapons (COOP)",
                                        "Keep keys (COOP)",      "2x monster strength",
                                        "2x monster damage",     "Old school weapon sounds",
                                        "Old school sound"};
  for (const auto& [kind, descriptions] : {std::pair{uint8_t{1}, dm}, std::pair{uint8_t{2}, dm2}}) {
    const auto labels = FlagLabels(kind);
    ASSERT_EQ(labels.size(), descriptions.size());
    for (size_t i = 0; i < labels.size(); ++i) {
      const std::string value = std::to_string(1u << i);
      const std::string expected =
          std::string(2 * (7 - value.size()), ' ') + "[" + value + "]  " + descriptions[i];
      EXPECT_EQ(labels[i], expected) << "kind " << int(kind) << " item " << i;
    }
  }
}

TEST(FlagsCodec, boxTextGivesChecksAndKeepsText) {
  struct Case {
    uint8_t kind;
    std::string box;
    std::vector<int> checked;
    uint32_t high;
  };
  const std::vector<Case> cases = {
      {1, "", {}, 0},
      {1, "12x", {2, 3}, 0},
      {1, "-5", {0, 2}, 0},
      {1, "1e3", {0, 2, 3}, 0},
      {1, "1,024", {10}, 0},
      {1, "262144", {}, 262144},
      {1, "262145", {0}, 262144},
      {1, "999999999", {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 14, 15, 17}, 999817216},
      {1, "278564", {2, 5, 14}, 262144},
      {2, "2049", {0}, 2048},
      {2, "999999999", {0, 1, 2, 3, 4, 5, 6, 7, 8}, 999999488},
      {2, "abc", {}, 0},
  };
  for (const Case& c : cases) {
    const TDmFlagsState state = WithBox(c.kind, c.box);
    EXPECT_EQ(CheckedItems(state), c.checked) << c.box;
    EXPECT_EQ(state.HighBits, c.high) << c.box;
    EXPECT_EQ(state.EdFlags, c.box) << "the box keeps what was typed";
    EXPECT_LT(ChecksToNumber(state), 1u << state.Checks.size());
  }
}

TEST(FlagsCodec, showNumberWritesChecksPlusCarriedBits) {
  TDmFlagsState state = WithBox(1, "");
  ShowNumber(state);
  EXPECT_EQ(state.EdFlags, "0");
  state.Checks.assign(18, true);
  ShowNumber(state);
  EXPECT_EQ(state.EdFlags, "262143");
  state = WithBox(2, "");
  state.Checks.assign(11, true);
  ShowNumber(state);
  EXPECT_EQ(state.EdFlags, "2047");

  state = WithBox(1, "262144");
  ShowNumber(state);
  EXPECT_EQ(state.EdFlags, "262144");
  FlagListClick(state, 0);
  EXPECT_EQ(state.EdFlags, "262145");
  FlagListClick(state, 0);
  EXPECT_EQ(state.EdFlags, "262144");
}

TEST(FlagsCodec, carriedBitsGiveWayOnlyWhenTheSumWouldPassNineDigits) {
  TDmFlagsState state = WithBox(1, "999999999");
  ShowNumber(state);
  EXPECT_EQ(state.EdFlags, "999999999");
  state.Checks.assign(18, true);
  ShowNumber(state);
  EXPECT_LE(state.EdFlags.size(), 9u);
  // Bit 29 (536870912) is the one dropped; every other carried bit stays.
  EXPECT_EQ(std::stoul(state.EdFlags), 999817216u - 536870912u + 262143u);
}

TEST(FlagsCodec, everyClickFlipsOneFlagOnce) {
  TDmFlagsState state = WithBox(1, "0");
  FlagListClick(state, 4);  // on the label
  EXPECT_EQ(state.EdFlags, "16");
  // In the check box: the list flips the box itself, then reports the check and the click.
  state.Checks[4] = !state.Checks[4];
  FlagListClickCheck(state, 4);
  FlagListClick(state, 4);
  EXPECT_EQ(state.EdFlags, "0");

  state = WithBox(1, "12x");
  FlagListClick(state, 0);
  EXPECT_EQ(state.EdFlags, "13");
  FlagListClick(state, -1);  // no selected item
  FlagListClick(state, 18);
  EXPECT_EQ(state.EdFlags, "13");
}

TEST(FlagsLineEditing, findsReplacesOrInsertsTheLineAtTheCaret) {
  struct Case {
    std::string name;
    uint8_t kind;
    std::string text;  // "|" is CR LF
    int32_t caret;
    std::string opens;       // the box when the dialog opens
    std::string work;        // WorkText after StartEdit
    std::vector<int> click;  // items clicked before OK
    std::string result;
    int32_t resultCaret;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"inside flags line", 1, "alpha 1|dmflags 1234|beta 2", 12, "1234", "alpha 1||beta 2", {}, "alpha 1|dmflags 1234|beta 2", 10},
      {"other command", 1, "alpha 1|beta 2", 11, "0", "alpha 1||beta 2", {2, 10}, "alpha 1|dmflags 1028|beta 2", 10},
      {"empty line", 1, "alpha 1||beta 2", 9, "0", "alpha 1|||beta 2", {}, "alpha 1|dmflags 0||beta 2", 10},
      {"end of text", 1, "alpha 1|beta 2", 15, "0", "alpha 1||beta 2", {}, "alpha 1|dmflags 0|beta 2", 10},
      {"after final break", 1, "alpha 1|", 9, "0", "alpha 1||", {}, "alpha 1|dmflags 0|", 10},
      {"end of a line", 1, "alpha 1|dmflags 1234", 7, "0", "|alpha 1|dmflags 1234", {}, "dmflags 0|alpha 1|dmflags 1234", 1},
      {"offset 0", 1, "dmflags 5|alpha 1", 0, "5", "|alpha 1", {}, "dmflags 5|alpha 1", 1},
      {"empty editor", 1, "", 0, "0", "|", {}, "dmflags 0|", 0},
      {"dmflags2 is not dmflags", 1, "DMFLAGS2 5|alpha 1", 3, "0", "|DMFLAGS2 5|alpha 1", {}, "dmflags 0|DMFLAGS2 5|alpha 1", 1},
      {"dmflags is not dmflags2", 2, "dmflags 5", 3, "0", "|dmflags 5", {}, "dmflags2 0|dmflags 5", 1},
      {"letter case", 1, "DmFlags 7", 2, "7", "", {}, "dmflags 7", 1},
      {"leading spaces", 1, "   dmflags 7", 2, "7", "", {}, "dmflags 7", 1},
      {"comment", 1, "// dmflags 7", 4, "0", "|// dmflags 7", {}, "dmflags 0|// dmflags 7", 1},
      {"quoted", 1, "dmflags \"1234\"", 1, "1234", "", {}, "dmflags 1234", 1},
      {"no argument", 1, "dmflags", 1, "0", "", {}, "dmflags 0", 1},
      {"trailing comment", 1, "dmflags 12 // 34", 1, "1234", "", {}, "dmflags 1234", 1},
      {"long argument", 1, "dmflags 1234567890123", 1, "123456789", "", {}, "dmflags 123456789", 1},
      {"signs and points", 1, "dmflags -12.5e3", 1, "1253", "", {}, "dmflags 1253", 1},
      {"kind 2 bit above table", 2, "dmflags2 2049", 1, "2049", "", {0}, "dmflags2 2048", 1},
      {"caret between CR and LF", 1, "dmflags 3|x", 10, "3", "|x", {1}, "dmflags 1|x", 1},
      // The server's own form: found, carried bits kept, written back in its set form.
      {"set form", 1, "set hostname \"a\"|set dmflags 278564|x", 20, "278564", "set hostname \"a\"||x", {0}, "set hostname \"a\"|set dmflags 278565|x", 19},
      {"set form quoted", 2, "  set   DMFLAGS2 \"3\"", 0, "3", "", {}, "set dmflags2 3", 1},
      {"set other variable", 1, "set dmflags2 3", 0, "0", "|set dmflags2 3", {}, "dmflags 0|set dmflags2 3", 1},
      {"bare set", 1, "set", 0, "0", "|set", {}, "dmflags 0|set", 1},
      // A lone LF (outside the editor's CR LF form) ends the line: only that line is cut.
      {"lone LF", 1, "dmflags 5\nalpha", 2, "5", "\nalpha", {}, "dmflags 5\nalpha", 1},
      {"caret past the end", 1, "dmflags 5", 99, "5", "", {}, "dmflags 5", 1},
  };
  // clang-format on
  for (const Case& c : cases) {
    TDmFlagsState state;
    SetKind(state, c.kind);
    StartEdit(state, Crlf(c.text), c.caret);
    EXPECT_EQ(state.EdFlags, c.opens) << c.name;
    EXPECT_EQ(state.WorkText, Crlf(c.work)) << c.name;
    for (const int item : c.click) FlagListClick(state, item);
    EXPECT_EQ(ResultText(state), Crlf(c.result)) << c.name;
    EXPECT_EQ(CaretPos(state), c.resultCaret) << c.name;
  }
}

TEST(FlagsLineEditing, opensWithTheNormalisedNumberAndItsChecks) {
  TDmFlagsState state;
  SetKind(state, 1);
  StartEdit(state, Crlf("alpha 1|dmflags 1234|beta 2"), 12);
  EXPECT_EQ(CheckedItems(state), (std::vector<int>{1, 4, 6, 7, 10}));
  SetKind(state, 1);
  StartEdit(state, "dmflags 1234567890123", 0);
  EXPECT_EQ(ParseFlags(state), 249109u);
  SetKind(state, 1);
  StartEdit(state, "dmflags 0012x", 0);
  EXPECT_EQ(state.EdFlags, "12");
  // A new use starts from unchecked boxes and no carried bits.
  SetKind(state, 1);
  EXPECT_EQ(CheckedItems(state), std::vector<int>{});
  EXPECT_EQ(state.HighBits, 0u);
}

TEST(ReadFlagsValue, givesNumberCheckedLabelsAndOtherBits) {
  const TFlagsReading shipped = ReadFlagsValue(1, "278564");
  EXPECT_EQ(shipped.Number, 278564u);
  EXPECT_EQ(shipped.Checked,
            (std::vector<std::string_view>{DmFlagsLabels[2], DmFlagsLabels[5], DmFlagsLabels[14]}));
  EXPECT_EQ(shipped.OtherBits, 262144u);

  // Only the first 9 characters count, as for a flags line's argument.
  const TFlagsReading longValue = ReadFlagsValue(2, "12x4567890");
  EXPECT_EQ(longValue.Number, 12456789u);
  EXPECT_EQ(longValue.OtherBits, 12456789u & ~2047u);
  EXPECT_EQ(ReadFlagsValue(2, "").Number, 0u);
  EXPECT_TRUE(ReadFlagsValue(2, "").Checked.empty());
}
