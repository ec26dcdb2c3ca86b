// The flag tables, the number <-> check boxes codec and the flags-line editing.
#include "core/dmflags/UDmFlagsEdit.h"

#include <gtest/gtest.h>

#include <map>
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

std::vector<int> AllItems(int n) {
  std::vector<int> items;
  for (int i = 0; i < n; ++i) items.push_back(i);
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

TEST(FlagTables, oneLabelPerServerFlagVariableWithItsNameAsTooltip) {
  struct Row {
    uint8_t kind;
    uint32_t bit;
    std::string_view variable;  // the ZDaemon 1.10 server's flag variable of that bit
    std::string_view description;
  };
  // Every bit of the three words, as found on the server by setting each flag variable alone.
  const std::vector<Row> server = {
      {1, 1, "sv_nohealth", "No healt items (DM)"},
      {1, 2, "sv_noitems", "No powerups (DM)"},
      {1, 4, "sv_weaponstay", "Weapons stay (DM)"},
      {1, 8, "sv_oldfalldamage", "Falling damage (old)"},
      {1, 16, "sv_falldamage", "Falling damage (Hexen)"},
      {1, 32, "sv_noexitkill", "No exit kill"},
      {1, 64, "sv_samelevel", "Same map on exit (DM)"},
      {1, 128, "sv_spawnfarthest", "Spawn farthest (DM)"},
      {1, 256, "sv_forcerespawn", "Force respawn (DM)"},
      {1, 512, "sv_noarmor", "No armor items (DM)"},
      {1, 1024, "sv_noexit", "No exit (DM)"},
      {1, 2048, "sv_infiniteammo", "Infinite ammo"},
      {1, 4096, "sv_nomonsters", "No monsters"},
      {1, 8192, "sv_monsterrespawn", "Monsters respawn"},
      {1, 16384, "sv_itemrespawn", "Items respawn"},
      {1, 32768, "sv_fastmonsters", "Fast monsters"},
      {1, 65536, "sv_nojump", "No jumping"},
      {1, 131072, "sv_nofreelook", "No freelooking"},
      {1, 262144, "sv_respawnsuper", "Super powerups respawn"},
      {1, 524288, "sv_nopassover", "No passing over or under"},
      {1, 1048576, "sv_resetinventory", "Reset inventory"},
      {1, 2097152, "sv_nosuper", "No super powerups"},
      {1, 4194304, "sv_nocrosshair", "No crosshair"},
      {1, 8388608, "sv_specteamblock", "Spectators can't talk to players"},
      {1, 16777216, "sv_allowzoom", "Allow zoom"},
      {1, 33554432, "sv_newthrust", "Thrust (new)"},
      {1, 67108864, "sv_trace", "Trace"},
      {1, 134217728, "sv_olddeath", "Death (old)"},
      {1, 268435456, "sv_instagib", "Instagib"},
      {1, 536870912, "sv_dbljump", "Double jump"},
      {1, 1073741824, "sv_multikeybinds", "Multiple key binds"},
      {2, 1, "sv_telemissiles", "Missiles teleport"},
      {2, 2, "sv_weapondrop", "Player drops weapon"},
      {2, 4, "sv_samespawnspot", "Spawn where died (DM)"},
      {2, 8, "sv_barrelrespawn", "Barrels respawn"},
      {2, 16, "sv_respawnprotect", "Respawn protection"},
      {2, 32, "sv_niceweapons", "Nice weapons (COOP)"},
      {2, 64, "sv_keepkeys", "Keep keys (COOP)"},
      {2, 128, "sv_strong_monsters", "2x monster strength"},
      {2, 256, "sv_powerful_monsters", "2x monster damage"},
      {2, 512, "sv_oldwepsound", "Old school weapon sounds"},
      {2, 1024, "sv_silentbfg", "Silent BFG"},
      {2, 2048, "sv_oldwallrun", "Old school wallrunning"},
      {2, 4096, "sv_oldsoundcut", "Old school sound cut-off"},
      {2, 8192, "sv_olddropoff", "Old school drop-offs"},
      {2, 16384, "sv_berserkspawn", "Spawn with berserk"},
      {2, 32768, "sv_hide_countries", "Hide countries"},
      {2, 65536, "sv_oldweaponswitch", "Old school weapon switch"},
      {2, 131072, "sv_allow_target_names", "Allow target names"},
      {2, 262144, "sv_fullscreen", "Full screen"},
      {2, 524288, "sv_ctf_old_convention", "Old school CTF convention"},
      {2, 1048576, "sv_no_team_starts", "No team starts"},
      {2, 2097152, "sv_keys_inteammodes", "Keys in team modes"},
      {2, 4194304, "sv_keys_teamkeys", "Team keys"},
      {2, 8388608, "sv_keys_stay", "Keys stay"},
      {2, 16777216, "sv_useblocking", "Use blocking"},
      {2, 33554432, "sv_voodoo_spawns", "Voodoo doll spawns"},
      {2, 67108864, "sv_vampire", "Vampire"},
      {2, 134217728, "sv_insta_switch", "Instant weapon switch"},
      {2, 268435456, "sv_oldblast", "Old school blast"},
      {2, 536870912, "sv_oldmissileclip", "Old school missile clipping"},
      {2, 1073741824, "sv_brightskins", "Bright skins"},
      {3, 1, "sv_instatele", "Instant teleport"},
      {3, 2, "sv_nochasemode", "No chase camera"},
      {3, 4, "sv_infiniteitems", "Infinite items"},
      {3, 8, "sv_noepisodereset", "No episode reset"},
  };
  std::map<uint8_t, std::vector<Row>> byKind;
  for (const Row& row : server) byKind[row.kind].push_back(row);
  for (const auto& [kind, rows] : byKind) {
    const auto labels = FlagLabels(kind);
    ASSERT_EQ(labels.size(), rows.size()) << "kind " << int(kind);
    const size_t widest = std::to_string(rows.back().bit).size();
    for (size_t i = 0; i < rows.size(); ++i) {
      ASSERT_EQ(rows[i].bit, 1u << i) << "the table is in bit order";
      const std::string value = std::to_string(rows[i].bit);
      // The bracketed values are right-aligned to the widest, two spaces before it.
      const std::string expected = std::string(2 + widest - value.size(), ' ') + "[" + value +
                                   "]  " + std::string(rows[i].description);
      EXPECT_EQ(labels[i], expected) << "kind " << int(kind) << " item " << i;
      EXPECT_EQ(FlagVariableOf(kind, i), rows[i].variable) << "kind " << int(kind) << " item " << i;
    }
    EXPECT_EQ(FlagVariableOf(kind, rows.size()), "") << "no variable past the table";
  }
  EXPECT_EQ(FlagLabels(0).data(), DmFlags2Labels.data()) << "an unknown kind is dmflags2";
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
      {1, "262145", {0, 18}, 0},
      {1,
       "999999999",
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 14, 15, 17, 19, 20, 23, 24, 25, 27, 28, 29},
       0},
      {1, "278564", {2, 5, 14, 18}, 0},
      {2, "2049", {0, 11}, 0},
      {2, "abc", {}, 0},
      // Ten digits: 31 bits fit, a larger number is the largest 31-bit value.
      {1, "1073741824", {30}, 0},
      {2, "2147483647", AllItems(31), 0},
      {2, "2147483648", AllItems(31), 0},
      {1, "9999999999", AllItems(31), 0},
      {1, "4294967297", AllItems(31), 0},
      {1, "0000000005", {0, 2}, 0},
      // dmflags3 has four items; the bits above them are carried.
      {3, "15", {0, 1, 2, 3}, 0},
      {3, "2049", {0}, 2048},
      {3, "9999999999", {0, 1, 2, 3}, 2147483632},
  };
  for (const Case& c : cases) {
    const TDmFlagsState state = WithBox(c.kind, c.box);
    EXPECT_EQ(CheckedItems(state), c.checked) << c.box;
    EXPECT_EQ(state.HighBits, c.high) << c.box;
    // The box keeps what was typed, but for a number too large, which shows as what OK writes.
    const bool tooLarge = c.box.size() == 10 && c.box > "2147483647";
    EXPECT_EQ(state.EdFlags, tooLarge ? "2147483647" : c.box) << c.box;
    EXPECT_LT(ChecksToNumber(state), uint64_t{1} << state.Checks.size());
  }
}

TEST(FlagsCodec, showNumberWritesChecksPlusCarriedBits) {
  TDmFlagsState state = WithBox(1, "");
  ShowNumber(state);
  EXPECT_EQ(state.EdFlags, "0");
  state.Checks.assign(31, true);
  ShowNumber(state);
  EXPECT_EQ(state.EdFlags, "2147483647");
  state = WithBox(3, "");
  state.Checks.assign(4, true);
  ShowNumber(state);
  EXPECT_EQ(state.EdFlags, "15");

  state = WithBox(3, "262144");
  ShowNumber(state);
  EXPECT_EQ(state.EdFlags, "262144");
  FlagListClick(state, 0);
  EXPECT_EQ(state.EdFlags, "262145");
  FlagListClick(state, 0);
  EXPECT_EQ(state.EdFlags, "262144");

  // A clamped number shows as the largest one, with the carried bits beside the four items.
  state = WithBox(3, "9999999999");
  ShowNumber(state);
  EXPECT_EQ(state.EdFlags, "2147483647");
  FlagListClick(state, 0);
  EXPECT_EQ(state.EdFlags, "2147483646");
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
  FlagListClick(state, 31);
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
      // OK replaces the value only: the rest of the line stays as it was written.
      {"letter case", 1, "DmFlags 7", 2, "7", "", {}, "DmFlags 7", 1},
      {"leading spaces", 1, "   dmflags 7", 2, "7", "", {2}, "   dmflags 3", 1},
      {"comment", 1, "// dmflags 7", 4, "0", "|// dmflags 7", {}, "dmflags 0|// dmflags 7", 1},
      {"quoted", 1, "dmflags \"1234\"", 1, "1234", "", {0}, "dmflags \"1235\"", 1},
      {"quoted name", 1, "\"DMFLAGS\" 5", 1, "5", "", {0}, "\"DMFLAGS\" 4", 1},
      {"unclosed quote", 1, "dmflags \"12", 1, "12", "", {}, "dmflags \"12", 1},
      {"tabs and semicolon", 1, "SET\tDMFlags\t0;", 1, "0", "", {2}, "SET\tDMFlags\t4;", 1},
      // A name without a value gets the value after it.
      {"no argument", 1, "dmflags", 1, "0", "", {}, "dmflags 0", 1},
      {"open quoted name", 1, "\"dmflags", 1, "0", "", {}, "\"dmflags\" 0", 1},
      {"no argument, comment", 1, "dmflags // x", 1, "0", "", {1}, "dmflags 2 // x", 1},
      {"no argument, semicolon", 1, "dmflags;", 1, "0", "", {}, "dmflags 0;", 1},
      {"set without value", 1, "set dmflags", 1, "0", "", {}, "set dmflags 0", 1},
      {"trailing comment", 1, "dmflags 12 // 34", 1, "12", "", {}, "dmflags 12 // 34", 1},
      // The value as strtol with base 0 reads it, clamped at 0.
      {"many digits", 1, "dmflags 000000000000012", 1, "10", "", {}, "dmflags 10", 1},
      {"hexadecimal", 1, "dmflags 0x10", 1, "16", "", {}, "dmflags 16", 1},
      {"octal", 1, "dmflags 010", 1, "8", "", {}, "dmflags 8", 1},
      {"negative", 1, "dmflags -12.5e3", 1, "0", "", {}, "dmflags 0", 1},
      {"point", 1, "dmflags 12.5e3", 1, "12", "", {}, "dmflags 12", 1},
      {"two values", 1, "dmflags 5 6", 1, "5", "", {}, "dmflags 5 6", 1},
      {"long argument", 1, "dmflags 1234567890123", 1, "2147483647", "", {}, "dmflags 2147483647", 1},
      // One command of several: the last one of the kind is the one the server ends with.
      {"first of two", 1, "set dmflags 1; set dmflags2 7", 1, "1", "", {0}, "set dmflags 0; set dmflags2 7", 1},
      {"second of two", 2, "set dmflags 1; set dmflags2 7", 1, "7", "", {0}, "set dmflags 1; set dmflags2 6", 1},
      {"twice on a line", 1, "dmflags 1; dmflags 2 // x", 1, "2", "", {0}, "dmflags 1; dmflags 3 // x", 1},
      // Lines that set no flags word.
      {"refused set", 1, "set dmflags 1 2", 1, "0", "|set dmflags 1 2", {}, "dmflags 0|set dmflags 1 2", 1},
      {"other command", 1, "echo dmflags 5", 1, "0", "|echo dmflags 5", {}, "dmflags 0|echo dmflags 5", 1},
      {"flag variable", 1, "sv_weaponstay 1", 1, "0", "|sv_weaponstay 1", {}, "dmflags 0|sv_weaponstay 1", 1},
      {"kind 2 high bit", 2, "dmflags2 1073741825", 1, "1073741825", "", {0}, "dmflags2 1073741824", 1},
      {"dmflags3", 3, "x|DMFLAGS3 18|y", 4, "18", "x||y", {0, 3}, "x|DMFLAGS3 27|y", 4},
      {"dmflags3 is not dmflags", 3, "dmflags 5", 0, "0", "|dmflags 5", {2}, "dmflags3 4|dmflags 5", 1},
      {"dmflags is not dmflags3", 1, "dmflags3 5", 0, "0", "|dmflags3 5", {}, "dmflags 0|dmflags3 5", 1},
      {"set dmflags3", 3, "set dmflags3 \"9\"", 0, "9", "", {}, "set dmflags3 \"9\"", 1},
      {"caret between CR and LF", 1, "dmflags 3|x", 10, "3", "|x", {1}, "dmflags 1|x", 1},
      // The server's own form: found, carried bits kept, written back in its set form.
      {"set form", 1, "set hostname \"a\"|set dmflags 278564|x", 20, "278564", "set hostname \"a\"||x", {0}, "set hostname \"a\"|set dmflags 278565|x", 19},
      {"set form quoted", 2, "  set   DMFLAGS2 \"3\"", 0, "3", "", {}, "  set   DMFLAGS2 \"3\"", 1},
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
  StartEdit(state, "dmflags 99999999999", 0);
  EXPECT_EQ(ParseFlags(state), 2147483647u);
  SetKind(state, 1);
  StartEdit(state, "dmflags 0012x", 0);
  EXPECT_EQ(state.EdFlags, "10");
  // Off a flags line the dialog starts from what the configuration ends with, so that the
  // line OK inserts keeps every flag the user did not touch.
  SetKind(state, 1);
  StartEdit(state, Crlf("dmflags 278564|maxplayers 8"), 17, 278564);
  EXPECT_EQ(state.EdFlags, "278564");
  EXPECT_EQ(CheckedItems(state), (std::vector<int>{2, 5, 14, 18}));
  FlagListClick(state, 0);
  EXPECT_EQ(ResultText(state), Crlf("dmflags 278564|dmflags 278565|maxplayers 8"));
  // A new use starts from unchecked boxes and no carried bits.
  SetKind(state, 1);
  EXPECT_EQ(CheckedItems(state), std::vector<int>{});
  EXPECT_EQ(state.HighBits, 0u);
}

TEST(ReadFlagsValue, givesNumberCheckedLabelsAndOtherBits) {
  // Every bit of dmflags and dmflags2 has a label; only dmflags3 leaves bits unnamed.
  const TFlagsReading shipped = ReadFlagsValue(1, "278564");
  EXPECT_EQ(shipped.Number, 278564u);
  EXPECT_EQ(shipped.Checked, (std::vector<std::string_view>{DmFlagsLabels[2], DmFlagsLabels[5],
                                                            DmFlagsLabels[14], DmFlagsLabels[18]}));
  EXPECT_EQ(shipped.OtherBits, 0u);
  const TFlagsReading third = ReadFlagsValue(3, "278564");
  EXPECT_EQ(third.Number, 278564u);
  EXPECT_EQ(third.Checked, std::vector<std::string_view>{DmFlags3Labels[2]});
  EXPECT_EQ(third.OtherBits, 278560u);
  EXPECT_EQ(ReadFlagsValue(2, "2147483647").Checked.size(), 31u);

  // Only the first 10 characters count, as for a flags line's argument.
  const TFlagsReading longValue = ReadFlagsValue(2, "12x45678901");
  EXPECT_EQ(longValue.Number, 124567890u);
  EXPECT_EQ(longValue.OtherBits, 0u);
  EXPECT_EQ(ReadFlagsValue(2, "").Number, 0u);
  EXPECT_TRUE(ReadFlagsValue(2, "").Checked.empty());
}
