// The server's variables, commands and flag variables, as the ZDaemon 1.10 server lists them.
#include "core/text/UServerFacts.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The sorted order is checked with plain <, while the lookups below pass names in mixed case, so a
// new entry needs its sorted place.
TEST(UServerFacts, ListsAreTheServersSortedForLookupInAnyCase) {
  EXPECT_EQ(ServerVariables().size(), 186u);
  EXPECT_EQ(ServerCommands().size(), 83u);
  EXPECT_TRUE(std::is_sorted(ServerVariables().begin(), ServerVariables().end()));
  EXPECT_TRUE(std::is_sorted(ServerCommands().begin(), ServerCommands().end()));
  for (const std::string_view name : {"hostname", "MAXPLAYERS", "Sv_WeaponStay", "dmflags3"})
    EXPECT_TRUE(IsServerVariable(name)) << name;
  for (const std::string_view name : {"exec", "AddMap", "ALIAS", "set", "echo", "maplist"})
    EXPECT_TRUE(IsServerCommand(name)) << name;
  // "seta" begins with the command "set", so a match on a prefix would fail here.
  for (const std::string_view name : {"seta", "sv_hostname", "map01", ""}) {
    EXPECT_FALSE(IsServerVariable(name)) << name;
    EXPECT_FALSE(IsServerCommand(name)) << name;
  }
}

TEST(UServerFacts, FlagVariablesAreBitsOfTheirWords) {
  EXPECT_EQ(FlagVariables().size(), 66u);
  // Indexed by the word's own number, so slot 0 stays unused.
  uint32_t seen[4] = {};
  for (const TFlagVariable& flag : FlagVariables()) {
    // Stops the test, since a larger Word would index past seen.
    ASSERT_TRUE(flag.Word >= 1 && flag.Word <= 3) << flag.Name;
    // 4096 & 4095 is 0, but 6 & 5 is 4. A zero Bit passes too, yet then 66 flags could not fill
    // the 31 + 31 + 4 bits expected below.
    EXPECT_EQ(flag.Bit & (flag.Bit - 1), 0u) << flag.Name << " is one bit";
    EXPECT_EQ(seen[flag.Word] & flag.Bit, 0u) << flag.Name << " shares its bit";
    seen[flag.Word] |= flag.Bit;
    EXPECT_TRUE(IsServerVariable(flag.Name)) << flag.Name;
  }
  EXPECT_EQ(seen[1], 0x7FFFFFFFu);  // 31 bits of dmflags
  EXPECT_EQ(seen[2], 0x7FFFFFFFu);  // 31 bits of dmflags2
  EXPECT_EQ(seen[3], 0xFu);         // 4 bits of dmflags3

  const auto nomonsters = FlagVariableNamed("SV_NOMONSTERS");
  ASSERT_TRUE(nomonsters);
  EXPECT_EQ(nomonsters->Word, 1);
  EXPECT_EQ(nomonsters->Bit, 4096u);
  EXPECT_FALSE(FlagVariableNamed("hostname"));
  EXPECT_EQ(FlagsWordNamed("DmFlags2"), 2);
  // Words count from 1, so 0 is free to mean no flags word.
  EXPECT_EQ(FlagsWordNamed("dmflags4"), 0);
  EXPECT_EQ(FlagsWordName(3), "dmflags3");
}

}  // namespace
