// The check of a whole launch on a small DOOM folder: an IWAD and a few PWADs made by the test,
// configurations, and the findings with their kinds, lines and the exit status.
#include "core/route/UCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/text/UNativeName.h"
#include "support/TempDir.h"
#include "support/WadBytes.h"

namespace {

using Args = std::vector<std::string>;

// Runs whole launches through CheckLaunch in a temporary DOOM folder and compares the findings as
// exact text, so their wording, places and order are all pinned. The constructor writes the WADs,
// Findings writes a.cfg and turns the result into text and an exit status, and the last test holds
// LaunchValues against CheckLaunch. The test framework builds a new fixture for each test, but
// within one test every call of Findings overwrites a.cfg.
class CheckTest : public ::testing::Test {
 protected:
  CheckTest() {
    Doom.Write("doom2.wad", WadBytes("IWAD", Joined({MapLumps("MAP01"), MapLumps("MAP02")})));
    // MAP05 is the intact map here. MAP06 is built with the flag that the tests expect to be
    // reported as empty lumps, and MAP07 has a TEXTMAP lump, so it is reported as a text map and
    // not counted.
    Doom.Write("extra.wad",
               WadBytes("PWAD", Joined({MapLumps("MAP05"),
                                        MapLumps("MAP06", true),
                                        {{"MAP07", ""}, {"TEXTMAP", "x"}, {"ENDMAP", ""}}})));
    Doom.Write("empty.wad", "");
    // The space after \x04 is needed: a hex escape takes in every hex digit that follows, so an
    // "a" directly behind it would become part of the number.
    Doom.Write("maps.pk3", "PK\x03\x04 an archive");
  }
  // The findings of a launch whose configuration is a.cfg, named first by -cfg.
  std::string Findings(const std::string& config, const Args& more, int* status = nullptr) {
    Doom.Write("a.cfg", config);
    // These two arguments come first, so the arguments of a test start at position 3. In "-iwad
    // doom2.wad -file extra.wad", extra.wad is the sixth argument and its finding reads "command
    // line:6".
    Args args = {"-cfg", "a.cfg"};
    args.insert(args.end(), more.begin(), more.end());
    const TLaunchCheck check = CheckLaunch(args, Doom.Dir());
    // The status is computed from the same check as the text, so both describe one run; a null
    // pointer skips it.
    if (status) *status = CheckStatus(check);
    return FindingsText(check);
  }
  std::string P(const std::string& name) const { return Doom.Path(name); }

  TTempDir Doom;
  // What a sound configuration for a tournament holds.
  const std::string Sound = "gametype 1\nrcon_password \"x7!Kq9\"\naddmap MAP01\naddmap MAP02\n";
};

TEST_F(CheckTest, ASoundLaunchIsCleanAndEachKindSetsTheStatus) {
  // Starts at a value that none of the expected statuses has, so a status left unwritten fails the
  // test.
  int status = -1;
  EXPECT_EQ(Findings(Sound, {"-iwad", "doom2.wad", "-port", "10667"}, &status), "");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Findings(Sound + "addmap MAP01\n", {"-iwad", "doom2.wad"}, &status),
            "a.cfg:5: note: MAP01 is in the rotation more than once\n");
  EXPECT_EQ(status, 1);
  // No line sets the gametype, so the place is the file alone, without a number.
  EXPECT_EQ(Findings("rcon_password \"x7!Kq9\"\n", {"-iwad", "doom2.wad"}, &status),
            "a.cfg: error: You need to specify at least the gametype before zserv will run. "
            "(gametype is set nowhere)\n");
  EXPECT_EQ(status, 3);
}

TEST_F(CheckTest, TheWadsAndTheirMaps) {
  EXPECT_EQ(
      Findings(Sound + "addmap MAP77\naddmap map05\naddmap MAP06\naddmap MAP07\n",
               {"-iwad", "doom2.wad", "-file", "extra.wad", "maps.pk3", "missing.wad"}),
      "command line:6: warning: MAP07 in " + P("extra.wad") +
          " is a map in text form (TEXTMAP): this server's reading of it was not measured, and "
          "the check does not count it\n"
          "command line:7: warning: " +
          P("maps.pk3") +
          " is an archive: this server loads it as one lump and finds no map in it (it does not "
          "open archives)\n"
          "command line:8: warning: Can't find 'missing.wad' (the server starts without it)\n"
          "a.cfg:5: warning: addmap: No map MAP77 (no loaded WAD holds it; looked in " +
          P("doom2.wad") + ", " + P("extra.wad") + ", " + P("maps.pk3") +
          ")\n"
          "a.cfg:8: warning: addmap: No map MAP07 (no loaded WAD holds it; looked in " +
          P("doom2.wad") + ", " + P("extra.wad") + ", " + P("maps.pk3") +
          ")\n"
          "a.cfg:7: warning: MAP06 of " +
          P("extra.wad") +
          " has empty lumps: the server stops on such a map at start, and what it does when the "
          "rotation reaches it was not measured\n");
}

// A DOOM folder named relative to the working folder, as a shell user types it: the WADs are
// found in it once, with -iwad and without.
TEST_F(CheckTest, ARelativeDoomFolderFindsItsWads) {
  Doom.Write("a.cfg", Sound);
  // With the '/' left on, filename() below would be empty and the relative name would be just "/".
  const std::filesystem::path doom = NativePath(Doom.Dir()).parent_path();  // without its '/'
  // The working folder belongs to the whole process, so it is put back at the end for the tests
  // that follow. The checks in between are EXPECT, not ASSERT, because a failed ASSERT would
  // return before that.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(doom.parent_path());
  const std::string relative = NameOfPath(doom.filename()) + "/";
  for (const Args& args : {Args{"-cfg", "a.cfg", "-iwad", "doom2.wad"}, Args{"-cfg", "a.cfg"}}) {
    const std::string findings = FindingsText(CheckLaunch(args, relative));
    // Searches for single phrases instead of comparing the whole text, because the launch without
    // -iwad rightly carries a note about the IWAD it assumes.
    EXPECT_EQ(findings.find("Can't find"), std::string::npos) << findings;
    EXPECT_EQ(findings.find("No map"), std::string::npos) << findings;
    EXPECT_EQ(findings.find("error"), std::string::npos) << findings;
  }
  std::filesystem::current_path(before);
}

TEST_F(CheckTest, WhatStopsTheServer) {
  struct Case {
    const char* What;
    std::string Config;
    Args More;
    std::string Findings;
  };
  // In the first case a second -iwad names a WAD that exists, yet the missing first one still
  // stops the server.
  const std::vector<Case> cases = {
      {"a missing IWAD",
       Sound,
       {"-iwad", "nothere.wad", "-iwad", "doom2.wad"},
       "command line:3: error: Cannot find the specified IWAD 'nothere.wad'. (the server "
       "stops)\n"},
      {"a 0-byte PWAD",
       Sound,
       {"-iwad", "doom2.wad", "-file", "empty.wad"},
       "command line:6: error: " + Doom.Path("empty.wad") +
           " is empty (0 bytes): the server stops\n"},
      {"a start map with empty lumps",
       "gametype 0\nrcon_password \"x7!Kq9\"\n",
       {"-iwad", "doom2.wad", "-file", "extra.wad", "+map", "MAP06"},
       "command line:6: warning: MAP07 in " + Doom.Path("extra.wad") +
           " is a map in text form (TEXTMAP): this server's reading of it was not measured, and "
           "the check does not count it\n"
           "command line: error: Map error: bad or missing SSECTORS lump (the start map MAP06 of " +
           Doom.Path("extra.wad") + " has empty lumps: the server stops)\n"},
      {"gametype below 0",
       "gametype -1\nrcon_password \"x7!Kq9\"\n",
       {"-iwad", "doom2.wad"},
       "a.cfg: error: You need to specify at least the gametype before zserv will run. "
       "(gametype -1 is below 0)\n"},
  };
  for (const Case& c : cases) {
    // Reset for each case, so that the 3 of the case before cannot pass for this one.
    int status = 0;
    EXPECT_EQ(Findings(c.Config, c.More, &status), c.Findings) << c.What;
    EXPECT_EQ(status, 3) << c.What;
  }
}

TEST_F(CheckTest, TheCommandLine) {
  // The file runs after the + arguments, and a second -cfg is ignored.
  EXPECT_EQ(Findings(Sound + "hostname \"from file\"\nmaxclients 16\n",
                     {"-iwad", "doom2.wad", "+hostname", "from arg", "+maxclients", "8", "-cfg",
                      "b.cfg", "+sv_frob", "1", "-frob"}),
            "command line:9: warning: a second -cfg, which the server ignores: it reads only "
            "a.cfg\n"
            "command line:11: warning: Unknown command \"sv_frob\" (+sv_frob is neither a command "
            "nor a variable of the server)\n"
            "a.cfg:6: warning: maxclients can be set only once. (it stays 8)\n"
            "command line:5: warning: +hostname is set again by a.cfg:5, which the server runs "
            "after the arguments: it ends from file\n");
  // Without -cfg the server reads zserv.cfg; without -iwad the check says what it assumes.
  const TLaunchCheck check = CheckLaunch({"+exec", "a.cfg"}, Doom.Dir());
  // The a.cfg written above is still in the folder and +exec names it, but that does not stand in
  // for the missing zserv.cfg.
  EXPECT_EQ(FindingsText(check),
            P("zserv.cfg") +
                ": error: Couldn't load configuration file (zserv.cfg). (without -cfg the server "
                "reads zserv.cfg, and stops)\n"
                "command line: note: without -iwad the check assumes doom2.wad (found: doom2.wad); "
                "which one the server takes among several was not measured\n");
  EXPECT_EQ(CheckStatus(check), 3);
  // Compares the message alone, so the place and kind of this finding are not pinned here.
  EXPECT_EQ(
      CheckLaunch({"-cfg", "gone.cfg", "-iwad", "doom2.wad"}, Doom.Dir()).Findings.at(0).Message,
      "Couldn't load configuration file (gone.cfg).");
}

TEST_F(CheckTest, AdviceOnTheRemotePassword) {
  const std::string rest = "gametype 1\naddmap MAP01\n";
  EXPECT_EQ(Findings(rest, {"-iwad", "doom2.wad"}),
            "a.cfg: note: rcon_password is empty: nobody can administer the server remotely\n");
  // The password itself is never shown.
  EXPECT_EQ(Findings(rest + "rcon_password \"ChangeMe\"\n", {"-iwad", "doom2.wad"}),
            "a.cfg:3: note: rcon_password is a well-known placeholder: anyone who tries it "
            "controls the server\n");
}

// What values prints comes from a run that keeps no finding: the same state and the same
// complaints as the check's, the complaints in pieces of whole lines.
TEST_F(CheckTest, TheValuesOfALaunchAreTheChecksWithoutItsFindings) {
  std::string many;
  // Each name has its own number and maxclients is repeated, which gives enough complaints to fill
  // more than one piece.
  for (int i = 0; i < 3000; ++i) many += "sv_frob" + std::to_string(i) + " 1\nmaxclients 9\n";
  // The first launch reaches this file through exec: the rotation is cleared halfway, and nosuch
  // adds a complaint from a nested file.
  Doom.Write("b.cfg", "addmap MAP02\nclearmaplist\naddmap MAP05\nnosuch\n");
  const std::vector<std::pair<std::string, Args>> launches = {
      {Sound + "maxclients 4\nmaxclients 5\nskill 9\nexec b.cfg\nexec gone.cfg\n",
       {"-iwad", "doom2.wad", "-file", "extra.wad", "+maxclients", "3", "+frob"}},
      {"alias a \"addmap MAP77; addmap MAP01\"\na\nminplayers 99\nmaxlives 3\n",
       {"-iwad", "doom2.wad", "+map", "MAP09"}},
      {"gametype 1\naddmap MAP01\nsv_nomonsters 1\nspam_limit 9\n", {}},
      {many, {"-iwad", "nothere.wad"}},
  };
  // Declared outside the loop because the check after it reads the pieces of the last launch. The
  // launch with the long configuration must therefore stay last in the list.
  std::vector<std::string> pieces;
  for (const auto& [config, more] : launches) {
    Doom.Write("a.cfg", config);
    Args args = {"-cfg", "a.cfg"};
    args.insert(args.end(), more.begin(), more.end());
    // Both runs get the same arguments and the same files, so a difference can come only from the
    // way they run.
    const TLaunchCheck check = CheckLaunch(args, Doom.Dir());
    pieces.clear();
    const TServerState values =
        LaunchValues(args, Doom.Dir(), std::nullopt, nullptr,
                     [&pieces](std::string_view piece) { pieces.emplace_back(piece); });
    std::string complaints;
    for (const std::string& piece : pieces) {
      // A launch without complaints passes with no pieces at all, but an empty piece would fail.
      // The configuration is cut to 40 characters because the last one is tens of kilobytes long.
      EXPECT_TRUE(piece.ends_with('\n')) << config.substr(0, 40);
      complaints += piece;
    }
    EXPECT_EQ(ValuesText(values), ValuesText(check.State)) << config.substr(0, 40);
    EXPECT_EQ(complaints, DiagnosticsText(check.State)) << config.substr(0, 40);
    // The complaints went to the callback, so the state itself must hold none of them, nor the
    // places that findings are made from.
    EXPECT_TRUE(values.Diagnostics.empty() && values.SetAt.empty() && values.MapPlaces.empty() &&
                values.SetByArgument.empty());
  }
  // The last launch's 6000 complaints come in more than one piece.
  EXPECT_GT(pieces.size(), 1u);
}

}  // namespace
