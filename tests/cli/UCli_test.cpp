// vostrel-cli: its commands called in-process through RunCli, and the real program, started
// with an argument vector, for its exit status and its streams.
#include "cli/UCli.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/run/ULastStart.h"
#include "core/settings/UIni.h"
#include "core/settings/UState.h"
#include "core/text/UConst.h"
#include "core/text/UNativeName.h"
#include "core/text/UTxtFile.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/WadBytes.h"

namespace {

#ifdef _WIN32
// A Windows console program's text streams end each line with CR LF.
std::string WithLineFeeds(std::string text) {
  for (size_t crlf; (crlf = text.find("\r\n")) != std::string::npos;) text.erase(crlf, 1);
  return text;
}
#else
std::string WithLineFeeds(std::string text) { return text; }
#endif

struct TRun {
  int Status = -1;
  std::string Out;
  std::string Err;
};

class CliTest : public ::testing::Test {
 protected:
  // Settings are read from a folder of the test's own, never from beside the test program.
  void SetUp() override {
    GlobalIni = ClassIni();
    GlobalIni.SetFolder(Ini.Dir());
  }
  void TearDown() override { GlobalIni = ClassIni(); }

  // The command in-process, as the program's main runs it.
  static TRun Run(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    TRun run;
    run.Status = RunCli(args, out, err);
    run.Out = out.str();
    run.Err = err.str();
    return run;
  }

  // The real program, its arguments passed as they stand.
  TRun RunProcess(const std::vector<std::string>& args, const std::string& exe = VOSTREL_CLI) {
    TRun run;
    run.Status = RunProgram(exe, args, Out.Path("out"), Out.Path("err"));
    run.Out = WithLineFeeds(TTempDir::Read(Out.Path("out")));
    run.Err = WithLineFeeds(TTempDir::Read(Out.Path("err")));
    return run;
  }

  // The filters' example: a configuration that includes maps.cfg by a relative path.
  void WriteExample(const TTempDir& dir) const {
    dir.Write("server.cfg",
              "// defaults\nsv_hostname \"Old\"\nmaxplayers 8\nexec maps.cfg\n"
              "sv_hostname \"My Server\"\n// end\n");
    dir.Write("maps.cfg", "// maps\r\nmaxplayers 16\r\nmap map01\r\n");
  }

  TTempDir Doom;
  TTempDir Out;
  TTempDir Ini;  // the folder of vsl.ini
};

TEST_F(CliTest, Route_printsEachLineWithNewlineAndResolvesAgainstDoomDir) {
  WriteExample(Doom);
  Doom.Write("server.cfg", TTempDir::Read(Doom.Path("server.cfg")) + "exec missing.cfg");
  std::string dir = Doom.Dir();
  dir.pop_back();  // the separator is added when DIR ends without one

  const TRun run = Run({"route", Doom.Path("server.cfg"), "--doomdir", dir});

  EXPECT_EQ(run.Out, "[" + Doom.Path("server.cfg") + "]\n// defaults\nsv_hostname \"Old\"\n" +
                         "maxplayers 8\n  [" + Doom.Path("maps.cfg") + "]\n  // maps\n" +
                         "  maxplayers 16\n  map map01\nsv_hostname \"My Server\"\n// end\n" +
                         "  [" + Doom.Path("missing.cfg") + "]\n  [ERROR: File not found! - " +
                         Doom.Path("missing.cfg") + "]\n");
  EXPECT_EQ(run.Status, 1) << "an error line was written";
  EXPECT_EQ(run.Err, "");
}

TEST_F(CliTest, Effective_routesThenDropsCommentsAndOverriddenCommands) {
  WriteExample(Doom);
  const TRun run = Run({"effective", "--doomdir=" + Doom.Dir(), Doom.Path("server.cfg")});
  EXPECT_EQ(run.Out, "[" + Doom.Path("server.cfg") + "]\n  [" + Doom.Path("maps.cfg") +
                         "]\n  maxplayers 16\n  map map01\nsv_hostname \"My Server\"\n");
  EXPECT_EQ(run.Status, 0);
}

// --origin puts before each line the FILE:LINE: it comes from, as git config --show-origin.
TEST_F(CliTest, Origin_prefixesEachLineWithItsFileAndLine) {
  WriteExample(Doom);
  Doom.Write("server.cfg", TTempDir::Read(Doom.Path("server.cfg")) + "exec missing.cfg\n");
  const std::string top = Doom.Path("server.cfg");
  const std::string maps = Doom.Path("maps.cfg");
  const std::string missing = Doom.Path("missing.cfg");
  const TRun route = Run({"route", "--origin", top, "--doomdir", Doom.Dir()});
  EXPECT_EQ(route.Out, top + ":0:[" + top + "]\n" + top + ":1:// defaults\n" + top +
                           ":2:sv_hostname \"Old\"\n" + top + ":3:maxplayers 8\n" + top + ":4:  [" +
                           maps + "]\n" + maps + ":1:  // maps\n" + maps + ":2:  maxplayers 16\n" +
                           maps + ":3:  map map01\n" + top + ":5:sv_hostname \"My Server\"\n" +
                           top + ":6:// end\n" + top + ":7:  [" + missing + "]\n" + top +
                           ":7:  [ERROR: File not found! - " + missing + "]\n");
  EXPECT_EQ(route.Status, 1);

  const TRun effective = Run({"effective", top, "--doomdir", Doom.Dir(), "--origin"});
  EXPECT_EQ(effective.Out, top + ":0:[" + top + "]\n" + top + ":4:  [" + maps + "]\n" + maps +
                               ":2:  maxplayers 16\n" + maps + ":3:  map map01\n" + top +
                               ":5:sv_hostname \"My Server\"\n" + top + ":7:  [" + missing + "]\n" +
                               top + ":7:  [ERROR: File not found! - " + missing + "]\n");
  EXPECT_EQ(effective.Status, 1);
  EXPECT_EQ(Run({"effective", top, "--doomdir", Doom.Dir()}).Out.find(top + ":"), std::string::npos)
      << "no prefixes without --origin";
}

TEST_F(CliTest, Route_withoutDoomDir_usesTheSettingsDoomDirElseTheFilesFolder) {
  WriteExample(Doom);
  TTempDir elsewhere;
  elsewhere.Write("maps.cfg", "from_ini 1\n");

  const std::string fromFolder = Run({"route", Doom.Path("server.cfg")}).Out;
  EXPECT_NE(fromFolder.find("  [" + Doom.Path("maps.cfg") + "]\n  // maps\n"), std::string::npos)
      << fromFolder;

  Ini.Write("vsl.ini", "doomdir \"" + elsewhere.Dir() + "\"\r\nservexe \"zserv\"\r\n");
  const TRun fromIni = Run({"route", Doom.Path("server.cfg")});
  EXPECT_NE(fromIni.Out.find("  [" + elsewhere.Path("maps.cfg") + "]\n  from_ini 1\n"),
            std::string::npos)
      << fromIni.Out;
  EXPECT_EQ(fromIni.Status, 0);
  EXPECT_EQ(fromIni.Err, "") << "reading vsl.ini asks nothing";
}

// The program looks for vsl.ini beside itself, as the editor does, in a folder whose name holds
// characters outside the code page too.
TEST_F(CliTest, Program_readsTheVslIniBesideItself) {
  WriteExample(Doom);
  for (const std::string folder : {"bin", "\xC5\x81ukasz"}) {  // "Łukasz" in UTF-8
    TTempDir bin;
    TTempDir elsewhere;
    elsewhere.Write("maps.cfg", "from_ini 1\n");
    const std::string exe = bin.Path(folder + TTempDir::Separator + "vostrel-cli.exe");
    bin.Write(folder + TTempDir::Separator + "vsl.ini",
              "doomdir \"" + elsewhere.Dir() + "\"\r\nservexe \"zserv\"\r\n");
    std::filesystem::copy_file(VOSTREL_CLI, NativePath(exe));
    const TRun fromIni = RunProcess({"route", Doom.Path("server.cfg")}, exe);
    EXPECT_NE(fromIni.Out.find("  [" + elsewhere.Path("maps.cfg") + "]\n  from_ini 1\n"),
              std::string::npos)
        << folder << ": " << fromIni.Out;
    EXPECT_EQ(fromIni.Status, 0) << folder;
  }
}

// A name outside ASCII is found from the command line and from an exec line, whether it comes
// as UTF-8 or (from a file of the editor's Latin-1 texts) in the Windows code page.
TEST_F(CliTest, NamesOutsideAsciiAreFoundFromTheCommandLineAndFromExec) {
  const std::string toms = "Tom\xE2\x80\x99s.cfg";  // "Tom’s.cfg" in UTF-8
  Doom.Write(toms, "from_toms 1\n");
  std::vector<std::string> execNames = {toms};
#ifdef _WIN32
  execNames.push_back("Tom\x92s.cfg");  // the same name in code page 1252
#endif
  for (const std::string& name : execNames) {
    Doom.Write("server.cfg", "exec " + name + "\n");
    const TRun run = RunProcess({"route", Doom.Path("server.cfg"), "--doomdir", Doom.Dir()});
    EXPECT_EQ(run.Out,
              "[" + Doom.Path("server.cfg") + "]\n  [" + Doom.Path(name) + "]\n  from_toms 1\n")
        << name;
    EXPECT_EQ(run.Status, 0) << name;
  }
  const TRun direct = RunProcess({"route", Doom.Path(toms)});
  EXPECT_EQ(direct.Out, "[" + Doom.Path(toms) + "]\nfrom_toms 1\n");
  EXPECT_EQ(direct.Status, 0);
  EXPECT_EQ(direct.Err, "");
}

TEST_F(CliTest, Values_printWhatTheServerHoldsAndItsComplaints) {
  Doom.Write("maps.cfg", "addmap MAP01\r\nsv_weaponstay 1\r\n");
  Doom.Write("top.cfg", "Hostname \"x\"\nexec maps.cfg\nfrob 1\n");
  const TRun run = Run({"values", Doom.Path("top.cfg"), "--doomdir", Doom.Dir()});
  EXPECT_EQ(run.Out, "dmflags\t4\nhostname\tx\nmap\tMAP01\n");
  EXPECT_EQ(run.Err, Doom.Path("top.cfg") + ":3: Unknown command \"frob\"\n");
  EXPECT_EQ(run.Status, 1);

  Doom.Write("clean.cfg", "maxplayers 8");
  EXPECT_EQ(Run({"values", Doom.Path("clean.cfg")}).Status, 0);
  EXPECT_EQ(Run({"values"}).Status, 2);
  EXPECT_EQ(Run({"values", Doom.Path("none.cfg")}).Err,
            "ERROR: File not found! - " + Doom.Path("none.cfg") + "\n");
}

// values and check take the same launch: the file as -cfg, the arguments after "--", else the
// entries ticked at the last start.
TEST_F(CliTest, ValuesAndCheck_runTheLaunchAsTheServerDoes) {
  Doom.Write("doom2.wad", WadBytes("IWAD", MapLumps("MAP01")));
  const std::string cfg = Doom.Write(
      "server.cfg", "gametype 1\r\nrcon_password \"x7!Kq9\"\r\naddmap MAP09\r\nhostname file\r\n");
  const std::vector<std::string> launch = {"values",  cfg,     "--doomdir", Doom.Dir(), "--",
                                           "+addmap", "MAP01", "+hostname", "arg"};
  const TRun values = Run(launch);
  EXPECT_EQ(values.Out, "gametype\t1\nhostname\tfile\nrcon_password\tx7!Kq9\nmap\tMAP01\n");
  EXPECT_EQ(values.Err, cfg + ":3: addmap: No map MAP09\n");
  EXPECT_EQ(values.Status, 1);

  std::vector<std::string> check = launch;
  check[0] = "check";
  const TRun found = Run(check);
  EXPECT_EQ(found.Out,
            "command line: note: without -iwad the check assumes doom2.wad (found: doom2.wad); "
            "which one the server takes among several was not measured\n" +
                cfg + ":3: warning: addmap: No map MAP09 (no loaded WAD holds it; looked in " +
                Doom.Path("doom2.wad") + ")\ncommand line:5: warning: +hostname is set again by " +
                cfg + ":4, which the server runs after the arguments: it ends file\n");
  EXPECT_EQ(found.Err, "");
  EXPECT_EQ(found.Status, 1);
  EXPECT_EQ(Run({"check", cfg, "--doomdir", Doom.Dir(), "--", "-iwad", "doom2.wad", "+addmap",
                 "MAP01", "+clearmaplist"})
                .Status,
            1);
  const TRun clean = Run({"check", cfg, "--doomdir", Doom.Dir(), "--", "-iwad", "doom2.wad",
                          "+addmap", "MAP01", "+sv_maxclientsperip", "2"});
  EXPECT_EQ(clean.Out, cfg +
                           ":3: warning: addmap: No map MAP09 (no loaded WAD holds it; looked in " +
                           Doom.Path("doom2.wad") + ")\n");

  // Without "--": the ticks of the last start; a 0-byte PWAD stops the server.
  Doom.Write("empty.wad", "");
  ASSERT_TRUE(SaveLastStart(StateFilePath(GlobalIni.IniFile()),
                            {{}, {"-iwad doom2.wad", "+addmap MAP01"}, {"empty.wad"}, ""}));
  const TRun ticked = Run({"check", cfg, "--doomdir", Doom.Dir()});
  EXPECT_EQ(ticked.Out,
            "command line:8: error: " + Doom.Path("empty.wad") +
                " is empty (0 bytes): the server stops\n" + cfg +
                ":3: warning: addmap: No map MAP09 (no loaded WAD holds it; looked in " +
                Doom.Path("doom2.wad") + ")\n");
  EXPECT_EQ(ticked.Status, 3);
}

TEST_F(CliTest, Route_topHeaderNamesTheFileAsGiven_andItsLineEndsAreMadeUniform) {
  Doom.Write("top.cfg", "a 1\rb 2\n\nc 3");
  const TRun run = Run({"route", Doom.Path("./top.cfg")});
  EXPECT_EQ(run.Out, "[" + Doom.Path("./top.cfg") + "]\na 1\nb 2\nc 3\n");
  EXPECT_EQ(run.Status, 0);
}

// The real program: what a shell sees of each kind of call.
TEST_F(CliTest, ExitStatusAndStreams_forEachKindOfCall) {
  Doom.Write("loop.cfg", "exec loop.cfg");
  Doom.Write("ok.cfg", "x 1");
  const std::string usage(Const::CliUsage);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;  // "*" when only the status and the error stream matter
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"--version"}, 0, "Vostrel V1.2\n", ""},
      {{"--help"}, 0, usage, ""},
      {{}, 2, "", usage},
      {{"frobnicate"}, 2, "", usage},
      {{"--verbose"}, 2, "", usage},
      {{"route"}, 2, "", usage},
      {{"route", Doom.Path("ok.cfg"), "--frob"}, 2, "", usage},
      {{"route", Doom.Path("ok.cfg"), Doom.Path("ok.cfg")}, 2, "", usage},
      {{"route", Doom.Path("ok.cfg"), "--doomdir"}, 2, "", usage},
      {{"effective", "no such.cfg"}, 2, "", "ERROR: File not found! - no such.cfg\n"},
      {{"route", Doom.Dir()}, 2, "", "ERROR: File not found! - " + Doom.Dir() + "\n"},
      {{"route", Doom.Path("ok.cfg")}, 0, "[" + Doom.Path("ok.cfg") + "]\nx 1\n", ""},
      {{"effective", Doom.Path("loop.cfg"), "--doomdir", Doom.Dir()}, 1, "*", ""},
      {{"check"}, 2, "", usage},
      {{"check", "no such.cfg", "--", "+map", "MAP01"},
       2,
       "",
       "ERROR: File not found! - no such.cfg\n"},
      {{"check", Doom.Path("ok.cfg"), "--doomdir", Doom.Dir()}, 3, "*", ""},
  };
  for (const Case& c : cases) {
    const TRun run = RunProcess(c.args);
    std::string call;
    for (const std::string& arg : c.args) call += arg + " ";
    EXPECT_EQ(run.Status, c.status) << call;
    if (c.out != "*") {
      EXPECT_EQ(run.Out, c.out) << call;
    }
    EXPECT_EQ(run.Err, c.err) << call;
  }
}

TEST_F(CliTest, Flags_printNumberCheckedLabelsAndBitsAboveTheTable) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
  };
  const std::vector<Case> cases = {
      {{"dmflags", "278564"},
       0,
       "278564\n           [4]  Weapons stay (DM)\n          [32]  No exit kill\n"
       "       [16384]  Items respawn\n      [262144]  Super powerups respawn\n"},
      {{"dmflags", "0"}, 0, "0\n"},
      {{"dmflags", "x1,3 "},
       0,
       "13\n           [1]  No healt items (DM)\n"
       "           [4]  Weapons stay (DM)\n           [8]  Falling damage (old)\n"},
      // Only the first 10 characters count, as in the dialog's edit box.
      {{"dmflags2", "0000000004123"}, 0, "4\n           [4]  Spawn where died (DM)\n"},
      {{"dmflags2", "1073741825"},
       0,
       "1073741825\n           [1]  Missiles teleport\n  [1073741824]  Bright skins\n"},
      // A number past 31 bits is the largest one: every bit of the word.
      {{"dmflags3", "99999999999"},
       0,
       "2147483647\n  [1]  Instant teleport\n  [2]  No chase camera\n  [4]  Infinite items\n"
       "  [8]  No episode reset\nother bits: 2147483632\n"},
      {{"dmflags3", "18"}, 0, "18\n  [2]  No chase camera\nother bits: 16\n"},
      {{"dmflags", "-5"},
       0,
       "5\n           [1]  No healt items (DM)\n           [4]  Weapons stay (DM)\n"},
      {{"dmflags"}, 2, ""},
      {{"dmflags", "--bogus"}, 2, ""},
      {{"dmflags2", "1", "2"}, 2, ""},
      {{"dmflags3"}, 2, ""},
      {{"DMFLAGS3", "1"}, 2, ""},
      {{"dmflags4", "1"}, 2, ""},
  };
  for (const Case& c : cases) {
    const TRun run = Run(c.args);
    EXPECT_EQ(run.Status, c.status) << c.args.size() << " args, " << c.args[0];
    EXPECT_EQ(run.Out, c.out) << c.args[0];
    EXPECT_EQ(run.Err.empty(), c.status == 0);
  }
}

TEST_F(CliTest, AFileLargerThanADocumentIsRefusedUnread) {
  // Sparse files: the program must refuse them by their size, not run out of memory reading.
  std::vector<uintmax_t> sizes = {uintmax_t{MaxDocumentSize} + 1};
#ifndef _WIN32
  sizes.push_back(uintmax_t{100} << 30);  // NTFS would give this one its clusters
#endif
  for (const uintmax_t size : sizes) {
    const std::string big = Doom.Write("big.cfg", "");
    std::error_code ec;
    std::filesystem::resize_file(big, size, ec);
    if (ec) continue;  // a file system without files this large
    const TRun run = RunProcess({"route", big});
    EXPECT_EQ(run.Status, 2) << size;
    EXPECT_EQ(run.Out, "") << size;
    EXPECT_EQ(run.Err, "ERROR: File too large! - " + big + "\n") << size;
  }
}

TEST_F(CliTest, ADoomDirWithALineBreakIsAUsageError) {
  Doom.Write("x.cfg", "exec y.cfg");
  for (const std::string dir : {"/nonexistent\nexec y\n", "/a\rb/", "\n"}) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"route", Doom.Path("x.cfg"), "--doomdir", dir},
          std::vector<std::string>{"effective", "--doomdir=" + dir, Doom.Path("x.cfg")}}) {
      const TRun run = Run(args);
      EXPECT_EQ(run.Status, 2);
      EXPECT_EQ(run.Out, "");
      EXPECT_EQ(run.Err, Const::CliUsage);
    }
  }
}

TEST_F(CliTest, AnOutputThatCannotBeWrittenIsAnError) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no device that is always full";
#else
  Doom.Write("ok.cfg", "x 1");
  const std::vector<std::vector<std::string> > calls = {
      {"--help"}, {"dmflags", "5"}, {"route", Doom.Path("ok.cfg")}};
  for (const std::vector<std::string>& call : calls) {
    EXPECT_EQ(RunProgram(VOSTREL_CLI, call, "/dev/full", Out.Path("err")), 2) << call[0];
    EXPECT_EQ(TTempDir::Read(Out.Path("err")), "ERROR: Could not write the output!\n") << call[0];
  }
#endif
}

// A sanitizer's runtime reserves far more address space than any limit below leaves.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool SanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool SanitizedBuild = true;
#else
constexpr bool SanitizedBuild = false;
#endif
#else
constexpr bool SanitizedBuild = false;
#endif

// A server box short of memory: whatever the limit, the tool either completes or says that
// memory ran out, with status 2; it never aborts. The routing is a file of 16 MiB included
// three times (or four).
TEST_F(CliTest, MemoryThatRunsOut_isSaidWithStatus2_neverAnAbort) {
#ifdef _WIN32
  GTEST_SKIP() << "the address-space limit is a POSIX one";
#else
  if (SanitizedBuild) GTEST_SKIP() << "a sanitizer's runtime needs more address space";
  std::string lines;
  for (int i = 0; lines.size() < (size_t{16} << 20); ++i)
    lines += "sv_hostname \"server " + std::to_string(i % 50000) + "\" // a name\n";
  Doom.Write("big.cfg", lines);
  const std::string top = Doom.Write("top.cfg", "exec big.cfg\nexec big.cfg\nexec big.cfg\n");
  // Four times over, the routing meets its limit: the effective configuration goes on from the
  // piece the limit cuts.
  const std::string cut =
      Doom.Write("cut.cfg", "exec big.cfg\nexec big.cfg\nexec big.cfg\nexec big.cfg\n");
  const std::vector<std::vector<std::string> > calls = {
      {"route", top},     {"route", top, "--origin"},
      {"effective", top}, {"effective", top, "--origin"},
      {"effective", cut}, {"effective", cut, "--origin"},
      {"values", top}};
  // The tightest limits hold the program's own start and little more, so that some call runs
  // out however few threads the machine gives it (each thread's stack is address space too).
  int outOfMemory = 0;
  for (const rlim_t megabytes : {32, 48, 64, 128, 256, 512}) {
    for (const std::vector<std::string>& call : calls) {
      const int status =
          RunProgramWithin(megabytes << 20, VOSTREL_CLI, call, "/dev/null", Out.Path("err"));
      const std::string err = TTempDir::Read(Out.Path("err"));
      const std::string what = call[0] + " " + call[1] + (call.size() > 2 ? " --origin" : "") +
                               " within " + std::to_string(megabytes) + " MiB";
      if (status == 2) {
        EXPECT_EQ(err, "ERROR: Not enough memory! - " + call[1] + "\n") << what;
        ++outOfMemory;
      } else {
        EXPECT_TRUE(status == 0 || status == 1) << what << ": status " << status << ", " << err;
      }
    }
  }
  EXPECT_GT(outOfMemory, 0) << "no limit was tight enough to matter";
#endif
}

}  // namespace
