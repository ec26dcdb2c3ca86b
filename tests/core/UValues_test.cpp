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

// One row of the first test. Top is handed over as text and never written to disk; only Files are,
// so that exec can find them. After the run the server state is turned into two texts, which must
// equal Values and Diagnostics exactly, order included.
struct TCase {
  // Printed when the row fails, the only thing that tells one row of the loop from another.
  const char* What;
  std::string Top;                                         // the configuration, CR LF or LF
  // Pairs of file name and bytes. A name may hold a blank, as "b b.cfg" does; exec then needs it
  // in quotes.
  std::vector<std::pair<std::string, std::string>> Files;  // included files in the DOOM folder
  // Name, tab and value on each line: variables first, sorted by name, then the maps in rotation
  // order, then the aliases.
  std::string Values;
  // The complaints in the order they arose. A complaint about an included file would carry the
  // path of the temporary folder, which no fixed table can hold, so those have a test of their
  // own.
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
  // Both comparisons are EXPECT, so a failing row still shows its second text and the rows after
  // it still run.
  for (const TCase& c : cases) {
    // A new folder for each row: a file left by an earlier row could otherwise satisfy an exec
    // that must find nothing, such as missing.cfg.
    TTempDir doom;
    for (const auto& [name, bytes] : c.Files) doom.Write(name, bytes);
    // The name only labels the complaints. The folder is where exec looks, so the files must be
    // written before this call.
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
  // Set before the run begins, so not even the first line may run. The text has one line that
  // would complain and one that would set a variable; with both lists empty, neither was carried
  // out.
  const std::atomic<bool> cancel{true};
  const TServerState state =
      ExecuteConfiguration("nosuchcommand\r\nfraglimit 5", "top.cfg", "", &cancel);
  EXPECT_TRUE(state.Diagnostics.empty());
  EXPECT_TRUE(state.Variables.empty());
}

// The file adds a map before it runs itself, so the rotation counts how many times it was read.
// The configuration takes the first level and the file the fifteen below it, which gives 15 maps.
// Were the depth not limited, this run would not end.
TEST(UValues, AFileThatRunsItselfEndsAtTheRoutingsDepth) {
  TTempDir doom;
  doom.Write("self.cfg", "addmap M\nexec self.cfg\n");
  const TServerState state = ExecuteConfiguration("exec self.cfg", "top.cfg", doom.Dir());
  EXPECT_EQ(state.Maps.size(), 15u);
}

// A launch: "+" arguments (each its words) and a configuration named top.cfg.
TServerState Launch(const std::vector<std::vector<std::string>>& plus, std::string_view text) {
  TExecution execution;
  // The position of a command's first word among the words of the command line, counted from 1.
  // Findings show it as "command line:1".
  int position = 1;
  for (const auto& words : plus) {
    execution.PlusCommands.push_back({words, position});
    // Moves past the words of this command. With set hostname "from arg" first, the next command
    // stands at 4, and after its two words the third stands at 6.
    position += static_cast<int>(words.size());
  }
  // The file's text runs after the plus commands, whichever is filled in first here.
  execution.Text = text;
  execution.FileName = "top.cfg";
  return ExecuteLaunch(execution);
}

// One finding per line, in the order they were recorded. Unlike DiagnosticsText, whose lines lack
// it in the first test, this form carries the severity, "warning:" or "error:". A state without
// findings gives an empty text.
std::string Findings(const TServerState& state) {
  std::string text;
  for (const TDiagnostic& d : state.Diagnostics) text.append(FindingLine(d)) += '\n';
  return text;
}

// A fraction reads as C's strtod reads a decimal one: a whole number, a point, an exponent, up
// to the first byte that continues none of them; past 15 digits the nearest double.
TEST(UValues, AFractionReadsUpToWhatContinuesNoNumber) {
  // Pairs of what is written and what is held. 0x10 stops at the x and gives 0, though a flags
  // word reads 0x10 as 16. 9999999999999999 lies above 2^53, where doubles are 2 apart, so it
  // becomes 1e+16; near 1234567890123456789 they are 256 apart, and the nearest one ends in 768.
  const std::pair<const char*, const char*> cases[] = {
      {"12abc", "12"},
      {"1e2", "100"},
      {"1E3", "1000"},
      {"2.5e1x", "25"},
      {"0x10", "0"},
      {" +7", "7"},
      {"-0", "0"},
      {"007.5", "7.5"},
      {".5", "0.5"},
      {"5.", "5"},
      {"123456789012345", "123456789012345"},
      {"9999999999999999", "1e+16"},
      {"1234567890123456789", "1234567890123456768"},
  };
  // timelimit serves as the variable because it keeps fractions. It also ends at 0 for anything
  // below 0, so no negative number could be told apart here.
  for (const auto& [written, held] : cases)
    EXPECT_EQ(ValuesText(Launch({}, std::string("timelimit ") + written)),
              std::string("timelimit\t") + held + "\n")
        << written;
}

// Run for values alone (the complaints passed on, no finding kept), most lines take a shorter
// reading; every form of line ends as the whole execution ends it.
TEST(UValues, WithoutFindingsEveryLineEndsAsInTheWholeExecution) {
  const std::string text =
      "set\tfraglimit 25 // c\nSET maxplayers \"6\"\nset a\nset a b c\nset\n\"timelimit\" 7\n"
      "\"\" 5\nhostname \"abc\nmotd \"a\\\"b\" x\nfrob 1\nset my_var 1\nMY_VAR 2\nmy_var\n"
      "skill 9; fraglimit 3\nalias fraglimit \"set motd aliased\"\nfraglimit 40\nset fraglimit 41\n"
      "alias skill\nskill 2\naddmap MAP01\ntoggle sv_nomonsters\nmaxclients 4\nmaxclients 5\n"
      "\xEF\xBB\xBFgametype 1\nsv_gravity 1e3x\n  \t teamdamage .5 // x\nexec\n" +
      std::string("fraglimit 5\0 timelimit 9\nhostname a\rtimelimit 8\n", 48);
  // The same lines ended by CR LF. The lone CR after "hostname a" is followed by a letter, so it
  // stays a lone CR in this form too.
  std::string crlf;
  for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  for (const std::string& top : {text, crlf}) {
    TExecution execution;
    // frob stands at 3 because skill and its value take the positions 1 and 2. It is unknown, so
    // the command line yields a complaint as well as the file.
    execution.PlusCommands = {{{"skill", "3"}, 1}, {{"frob"}, 3}};
    execution.Text = top;
    execution.FileName = "top.cfg";
    // This run must come before Complaints is set, since the same execution object is used again
    // and the callback is what chooses the other way of running.
    const TServerState whole = ExecuteLaunch(execution);
    std::string complaints;
    // The pieces are only strung together, so the comparison below does not depend on how the
    // complaints are cut up. The text is captured by reference and is new for each form of line
    // end.
    execution.Complaints = [&complaints](std::string_view piece) { complaints += piece; };
    const TServerState values = ExecuteLaunch(execution);
    EXPECT_EQ(ValuesText(values), ValuesText(whole));
    EXPECT_EQ(complaints, DiagnosticsText(whole));
    // Guards the comparison above, which two empty texts would pass as well. It also fixes the
    // line number in both forms of line end.
    EXPECT_NE(complaints.find("top.cfg:10: Unknown command \"frob\""), std::string::npos);
  }
}

// A name is the same in any case of the letters A to Z, and only of those, at any length.
TEST(UValues, ANameFoldsOnlyTheLettersAToZ) {
  // With the 26 letters put before it the name is 72 characters long. The capital spelling sets 3
  // and the small one 4; a single variable holding 4 shows that letters beyond the 64th are folded
  // too.
  const std::string past64 = "_0123456789_abcdefghijklmnopqrstuvwxyz_past_64";
  // The names sit at the edges of the folding. \xC1X finds \xC1x and changes it to 5, while \xE1x
  // stays a variable of its own with 2, although some character sets pair those two bytes as
  // capital and small. The characters [ @ ` { are the direct neighbours of Z, A, a and z, so a
  // range one too wide would alter that name.
  const TServerState state = ExecuteConfiguration(
      "set \xC1x 1\nset \xE1x 2\nset \xC1X 5\n"
      "Set ABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789_ABCDEFGHIJKLMNOPQRSTUVWXYZ_PAST_64 3\n"
      "set abcdefghijklmnopqrstuvwxyz" +
          past64 + " 4\nset [@`{ 6\n",
      "top.cfg", "");
  // Names sort by unsigned bytes: [ comes before the small letters, and bytes from 0x80 on come
  // after them.
  EXPECT_EQ(ValuesText(state),
            "[@`{\t6\nabcdefghijklmnopqrstuvwxyz" + past64 + "\t4\n\xC1x\t5\n\xE1x\t2\n");
}

// A row for a whole launch, used by the two tests below. There are no included files here, and the
// findings are compared with their severity.
struct TLaunchCase {
  const char* What;
  // Each inner list is one command with its words already split, so nothing in a word is parsed
  // again: "two words" stays one value and "7;" keeps its semicolon. That is why set with "7;",
  // timelimit and 9 has too many words and is refused.
  std::vector<std::vector<std::string>> Plus;
  // Runs after Plus, so an ordinary variable ends with the file's value, but one that can be set
  // only once keeps the value from Plus.
  std::string Top;
  std::string Values;
  std::string Findings;
};

// Measured on the real server (its launch notes): what a whole launch ends with.
TEST(UValues, ALaunchEndsAsTheServerMeasuredEndsIt) {
  // Some values come from a line that names another variable. maxclients 8 brings maxplayers 8
  // with it. In the minplayers row maxclients 10 holds maxplayers 12 down to 10; minplayers 20
  // then becomes 10 and raises maxclients to 11. In the instagib row dmflags2 starts as 2^26 + 2,
  // two bits; the later dmflags 2^28 clears both, and sv_vampire 1 is then refused. Three toggles
  // of sv_weaponstay go from 0 to 4, back to 0 and to 4 again.
  const TLaunchCase cases[] = {
      {"the + arguments run first, the file then wins; a word with spaces stays one",
       {{"set", "hostname", "from arg"}, {"fraglimit", "7"}, {"timelimit", "two words"}},
       "hostname \"from file\"\n",
       "fraglimit\t7\nhostname\tfrom file\ntimelimit\t0\n",
       ""},
      {"; separates nothing on the command line",
       {{"set", "fraglimit", "7;", "timelimit", "9"}},
       "",
       "",
       "command line:1: warning: usage: set <variable> <value>\n"},
      {"set once: the first value stays, across arguments and files",
       {{"maxclients", "8"}},
       "maxclients 16\nmaster_advertise 0\nmaster_advertise 1\n",
       "master_advertise\t0\nmaxclients\t8\nmaxplayers\t8\n",
       "top.cfg:1: warning: maxclients can be set only once. (it stays 8)\n"
       "top.cfg:3: warning: master_advertise can be set only once. (it stays 0)\n"},
      {"each clamp of the table",
       {},
       "skill 5\nteamdamage 2.5\nsv_gravity 2000\nsv_aircontrol -1\nsv_ammomultiplier 600\n"
       "sv_info_caching 0\nlog_publish_maxage 31\nmaxclients 200\ntimelimit -3\n",
       "log_publish_maxage\t30\nmaxclients\t100\nmaxplayers\t100\nskill\t4\nsv_aircontrol\t0\n"
       "sv_ammomultiplier\t500\nsv_gravity\t1600\nsv_info_"
       "caching\t1\nteamdamage\t1\ntimelimit\t0\n",
       "top.cfg:1: warning: skill \"5\" is out of range: the server ends with 4\n"
       "top.cfg:2: warning: teamdamage \"2.5\" is out of range: the server ends with 1\n"
       "top.cfg:3: warning: sv_gravity \"2000\" is out of range: the server ends with 1600\n"
       "top.cfg:4: warning: sv_aircontrol \"-1\" is out of range: the server ends with 0\n"
       "top.cfg:5: warning: sv_ammomultiplier \"600\" is out of range: the server ends with 500\n"
       "top.cfg:6: warning: sv_info_caching \"0\" is out of range: the server ends with 1\n"
       "top.cfg:7: warning: log_publish_maxage \"31\" is out of range: the server ends with 30\n"
       "top.cfg:8: warning: maxclients \"200\" is out of range: the server ends with 100\n"
       "top.cfg:9: warning: timelimit \"-3\" is out of range: the server ends with 0\n"},
      {"numbers as the server reads them, within range: no word",
       {},
       "skill 2.5\nsv_gravity 800.5\nmaxplayers 1\nfraglimit 010\n",
       "fraglimit\t010\nmaxplayers\t2\nskill\t2\nsv_gravity\t800.5\n",
       "top.cfg:3: warning: maxplayers \"1\" is out of range: the server ends with 2\n"},
      {"maxplayers up to maxclients; minplayers 1 is 0, at maxplayers it moves maxclients",
       {},
       "maxclients 10\nmaxplayers 12\nminplayers 1\nminplayers 20\nremovebotswhenhumans 7\n",
       "maxclients\t11\nmaxplayers\t10\nminplayers\t10\nremovebotswhenhumans\t1\n",
       "top.cfg:2: warning: maxplayers \"12\" is out of range: the server ends with 10\n"
       "top.cfg:4: warning: minplayers at or above maxplayers becomes 10, and maxclients becomes "
       "11\n"},
      {"maxteams and joinable_teams refuse what is out of range; time is write protected",
       {},
       "maxteams 3\nmaxteams 5\njoinable_teams 16\ncv_gmtime 1\n",
       "maxteams\t3\n",
       "top.cfg:2: warning: maxteams takes only 2 to 4: \"5\" leaves it 3\n"
       "top.cfg:3: warning: joinable_teams takes only 2 to 15: \"16\" leaves it as it was\n"
       "top.cfg:4: warning: cv_gmtime is write protected. (it keeps its value)\n"},
      {"game types: 7 and 8 become 4, 9 stays, letters are 0",
       {{"gametype", "7"}},
       "gametype 9\ngametype abc\n",
       "gametype\t0\n",
       "command line:1: warning: gametype 7 is no game type: the server plays 4\n"},
      {"maxlives only with gametype 4; the flood limits put back while advertising",
       {},
       "maxlives 3\nspam_limit 8\nspam_window 10\n",
       "maxlives\t1\nspam_limit\t4\nspam_window\t10\n",
       "top.cfg:1: warning: maxlives 3 holds only with gametype 4: the server ends with 1\n"
       "top.cfg:2: warning: spam_limit 8 is put back to 4 at start while master_advertise is 1 "
       "(0 or 2 keeps it)\n"},
      {"kept with gametype 4 and master_advertise 0",
       {},
       "gametype 4\nmaxlives 3\nmaster_advertise 0\nspam_limit 8\n",
       "gametype\t4\nmaster_advertise\t0\nmaxlives\t3\nspam_limit\t8\n",
       ""},
      {"instagib clears vampire and weapon drop and keeps them clear",
       {},
       "dmflags2 67108866\ndmflags 268435456\nsv_vampire 1\n",
       "dmflags\t268435456\ndmflags2\t0\n",
       "top.cfg:3: warning: sv_vampire stays 0 while sv_instagib is set\n"},
      {"toggle flips a variable and a flag",
       {},
       "set sv_cheats 0\ntoggle sv_cheats\ntoggle sv_weaponstay\ntoggle sv_weaponstay\n"
       "toggle sv_weaponstay\nmaster_advertise 1\n",
       "dmflags\t4\nmaster_advertise\t1\nsv_cheats\t1\n",
       ""},
      {"what Check Syntax flags: commands without their argument, a quote left open, letters",
       {},
       "addmap\nexec\nkick\ndmflags abc\nset motd \"open\n",
       "dmflags\t0\nmotd\topen\n",
       "top.cfg:1: warning: addmap without a map does nothing\n"
       "top.cfg:2: warning: exec without a file does nothing\n"
       "top.cfg:3: warning: kick without a player does nothing\n"
       "top.cfg:4: warning: dmflags \"abc\" is no number: the server sets 0\n"
       "top.cfg:5: warning: a quote is not closed: its word runs to the end of the line\n"},
      {"map inside a file does nothing; +map picks the start",
       {{"map", "MAP05"}},
       "map MAP07\n",
       "",
       "top.cfg:1: warning: map inside a configuration does nothing: the first map is the "
       "rotation's first\n"},
  };
  // The findings are compared as one text, so an additional warning, a missing one or a changed
  // order fails the row, and a row that expects none checks that nothing is reported.
  for (const TLaunchCase& c : cases) {
    const TServerState state = Launch(c.Plus, c.Top);
    EXPECT_EQ(ValuesText(state), c.Values) << c.What;
    EXPECT_EQ(Findings(state), c.Findings) << c.What;
  }
}

// The bytes of a file as the Linux server reads them.
TEST(UValues, TheServersByteRules) {
  // A std::string, not a literal, so that the rows can join it with + to their message.
  const std::string linux = " (as the Linux server reads it)\n";
  // Bytes with NULs among them.
  const auto bytes = [](const auto& text) { return std::string(text, sizeof text - 1); };
  // In the last row "hostname " takes 9 bytes and the value 4085, together just the 4094 of one
  // piece; the 8 bytes of " skill 3" make 4102 and run as a line of their own. In the first row
  // the mark before 13 belongs to the value, so timelimit reads no number and ends at 0. Some
  // literals are split right after \xBF because a hex escape goes on through every hex digit, and
  // the f of fraglimit or the 1 of 13 would be drawn into it.
  const TLaunchCase cases[] = {
      {"a byte-order mark at the file's and a line's start is skipped, inside a value kept",
       {},
       "\xEF\xBB\xBF"
       "gametype 1\n\xEF\xBB\xBF"
       "fraglimit 5\ntimelimit \xEF\xBB\xBF"
       "13\n",
       "fraglimit\t5\ngametype\t1\ntimelimit\t0\n",
       ""},
      {"CR LF ends a line, a lone CR does not",
       {},
       "fraglimit 5\r\nhostname a\rtimelimit 9\r\n",
       "fraglimit\t5\nhostname\ta\n",
       "top.cfg:2: warning: a lone CR does not end a line: the server reads what follows it as "
       "part of this line" +
           linux},
      {"a NUL ends the line",
       {},
       bytes("fraglimit 5\0 timelimit 9\nskill 2\n"),
       "fraglimit\t5\nskill\t2\n",
       "top.cfg:1: warning: a NUL byte ends the line: the server does not run \" timelimit 9\"" +
           linux},
      {"a NUL as the first byte of a line crashes the server",
       {},
       bytes("fraglimit 5\n\0skill 2\nskill 3\n"),
       "fraglimit\t5\n",
       "top.cfg:2: error: the line begins with a NUL byte: the server crashes reading it" + linux},
      {"a NUL as the file's first byte: nothing of it runs",
       {},
       bytes("\0fraglimit 5\n"),
       "",
       "top.cfg:1: warning: the file begins with a NUL byte: the server reads nothing of it" +
           linux},
      {"a long line runs in pieces of 4094 bytes, each a command line of its own",
       {},
       "hostname " + std::string(4085, 'h') + " skill 3\n",
       "hostname\t" + std::string(4085, 'h') + "\nskill\t3\n",
       "top.cfg:1: warning: the line is 4102 bytes long: the server runs its first 4094 bytes and "
       "then the rest as lines of their own, beginning \" skill 3\"" +
           linux},
  };
  for (const TLaunchCase& c : cases) {
    const TServerState state = Launch(c.Plus, c.Top);
    EXPECT_EQ(ValuesText(state), c.Values) << c.What;
    EXPECT_EQ(Findings(state), c.Findings) << c.What;
  }
}

}  // namespace
