// What the server ends up with, executed from small configurations in a temporary DOOM folder.
// The expected values are what the ZDaemon 1.10 server holds after such a file.
#include "core/route/UValues.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "support/TempDir.h"

namespace {

struct TCase {
  const char* What;
  std::string Top;                                         // the configuration, CR LF or LF
  std::vector<std::pair<std::string, std::string>> Files;  // included files in the DOOM folder
  std::string Values;
  std::string Diagnostics;  // with "top.cfg" for the configuration
};

TEST(UValues, EachFormOfTheServersReading) {
  const TCase cases[] = {
      {"set in any case, with tabs, and NAME VALUE taking the first value",
       "set\tfraglimit\t25\r\nSET MAXPLAYERS 6\r\nHostname \"My \\\"Best\\\" Server\"\r\n"
       "timelimit 10 20\r\nset website \"http://a//b\" // the site\r\n",
       {},
       "fraglimit\t25\nhostname\tMy \"Best\" Server\nmaxplayers\t6\ntimelimit\t10\n"
       "website\thttp://a//b\n",
       ""},
      {"commands after ; and comments; a bare name only asks",
       "set motd \"m1\"; set email \"e1\"; // set motd m2\nmotd\nmaxplayers 8;\n",
       {},
       "email\te1\nmaxplayers\t8\nmotd\tm1\n",
       ""},
      {"what the server refuses changes nothing and is reported",
       "set a\nset a b c\nset\nseta x 1\nsv_hostname \"x\"\nmy_var 1\nset my_var abc\nmy_var def\n",
       {},
       "my_var\tdef\n",
       "top.cfg:1: usage: set <variable> <value>\ntop.cfg:2: usage: set <variable> <value>\n"
       "top.cfg:3: usage: set <variable> <value>\ntop.cfg:4: Unknown command \"seta\"\n"
       "top.cfg:5: Unknown command \"sv_hostname\"\ntop.cfg:6: Unknown command \"my_var\"\n"},
      {"flag variables fold into their word, in either order",
       "dmflags 4920324\nsv_nomonsters 0\nsv_weaponstay 1\nSV_TELEMISSILES 1\nsv_instatele 7\n",
       {},
       "dmflags\t4916228\ndmflags2\t1\ndmflags3\t1\n",
       ""},
      {"a later flags word replaces every bit set before",
       "sv_nomonsters 1\nsv_noexit 1\ndmflags 0x10\ndmflags2 -5\ndmflags3 99999999999\n",
       {},
       "dmflags\t16\ndmflags2\t0\ndmflags3\t2147483647\n",
       ""},
      {"the rotation in order, duplicates kept, cleared by clearmaplist",
       "addmap MAP01\nclearmaplist\nAddMap MAP02; addmap \"map 03\"\naddmap MAP02\n",
       {},
       "map\tMAP02\nmap\tmap 03\nmap\tMAP02\n",
       ""},
      {"exec runs each file in turn; variables set carry over; a missing file is reported",
       "set my_var abc\nexec a.cfg missing.cfg \"b b.cfg\"\nmaxplayers\n",
       {{"a.cfg", "my_var def\r\nmaxplayers 4\r\n"}, {"b b.cfg", "maxplayers 5"}},
       "maxplayers\t5\nmy_var\tdef\n",
       "top.cfg:2: Could not open \"missing.cfg\"\n"},
      {"aliases run their commands; an exec through an alias is not followed",
       "alias setup \"set fraglimit 30; addmap E1M1; exec a.cfg\"\nsetup\nalias gone \"x\"\n"
       "alias gone\n",
       {{"a.cfg", "maxplayers 4"}},
       "fraglimit\t30\nmap\tE1M1\nalias\tsetup\tset fraglimit 30; addmap E1M1; exec a.cfg\n",
       ""},
      {"aliases nest eight deep and no deeper",
       "alias a1 \"set l1 1; a2\"\nalias a2 \"set l2 1; a3\"\nalias a3 \"set l3 1; a4\"\n"
       "alias a4 \"set l4 1; a5\"\nalias a5 \"set l5 1; a6\"\nalias a6 \"set l6 1; a7\"\n"
       "alias a7 \"set l7 1; a8\"\nalias a8 \"set l8 1; a9\"\nalias a9 \"set l9 1\"\na1\n",
       {},
       "l1\t1\nl2\t1\nl3\t1\nl4\t1\nl5\t1\nl6\t1\nl7\t1\nl8\t1\nalias\ta1\tset l1 1; a2\n"
       "alias\ta2\tset l2 1; a3\nalias\ta3\tset l3 1; a4\nalias\ta4\tset l4 1; a5\n"
       "alias\ta5\tset l5 1; a6\nalias\ta6\tset l6 1; a7\nalias\ta7\tset l7 1; a8\n"
       "alias\ta8\tset l8 1; a9\nalias\ta9\tset l9 1\n",
       ""},
  };
  for (const TCase& c : cases) {
    TTempDir doom;
    for (const auto& [name, bytes] : c.Files) doom.Write(name, bytes);
    const TServerState state = ExecuteConfiguration(c.Top, "top.cfg", doom.Dir());
    EXPECT_EQ(ValuesText(state), c.Values) << c.What;
    EXPECT_EQ(DiagnosticsText(state), c.Diagnostics) << c.What;
  }
}

TEST(UValues, ComplaintsNameTheIncludedFileAndItsLine) {
  TTempDir doom;
  doom.Write("inc.cfg", "maxplayers 4\r\n\r\nbogus 1\r\n");
  const TServerState state = ExecuteConfiguration("exec inc.cfg", "top.cfg", doom.Dir());
  EXPECT_EQ(DiagnosticsText(state), doom.Path("inc.cfg") + ":3: Unknown command \"bogus\"\n");
}

// As deep as the routing goes: the configuration and fifteen levels of files.
TEST(UValues, ACancelledExecutionStopsAtItsNextLine) {
  const std::atomic<bool> cancel{true};
  const TServerState state =
      ExecuteConfiguration("nosuchcommand\r\nfraglimit 5", "top.cfg", "", &cancel);
  EXPECT_TRUE(state.Diagnostics.empty());
  EXPECT_TRUE(state.Variables.empty());
}

TEST(UValues, AFileThatRunsItselfEndsAtTheRoutingsDepth) {
  TTempDir doom;
  doom.Write("self.cfg", "addmap M\nexec self.cfg\n");
  const TServerState state = ExecuteConfiguration("exec self.cfg", "top.cfg", doom.Dir());
  EXPECT_EQ(state.Maps.size(), 15u);
}

}  // namespace
