// The route builder on real include trees in a temporary DOOM directory.
#include "core/route/URouteCfg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/effective/UEngine.h"
#include "core/text/UConst.h"
#include "core/text/UCustomString.h"
#include "core/text/UTxtFile.h"
#include "support/JoinCrLf.h"
#include "support/TempDir.h"

namespace {

class RouteTest : public ::testing::Test {
 protected:
  std::string D(const std::string& name) const { return Doom.Path(name); }

  TTempDir Doom;
};

TEST_F(RouteTest, BuildRouting_workedExample_expandsIncludesWithHeadersIndentAndErrors) {
  Doom.Write("maps.cfg", "map map01\r\nexec \"" + D("extra.cfg") + "\"\r\n");
  Doom.Write("extra.cfg", "sv_motd \"hi\"\r\n");
  const std::string editor =
      "// main server\r\nsv_hostname \"My Server\"\r\nexec maps.cfg\r\n\r\n"
      "maxplayers 8\r\nexec missing.cfg";

  const TRouting routing = BuildRoutingReport(editor, D("server.cfg"), Doom.Dir());

  EXPECT_EQ(routing.Text, JoinCrLf({
                              "[" + D("server.cfg") + "]",
                              "// main server",
                              "sv_hostname \"My Server\"",
                              "  [" + D("maps.cfg") + "]",
                              "  map map01",
                              "    [" + D("extra.cfg") + "]",
                              "    sv_motd \"hi\"",
                              "maxplayers 8",
                              "  [" + D("missing.cfg") + "]",
                              "  [ERROR: File not found! - " + D("missing.cfg") + "]",
                          }));
  EXPECT_TRUE(routing.ErrorWritten);
  EXPECT_EQ(BuildRouting(editor, D("server.cfg"), Doom.Dir()), routing.Text)
      << "routing twice differs";
}

TEST_F(RouteTest, BuildRouting_lineForms_followEveryExecCommandAsTheServerReadsIt) {
  Doom.Write("maps.cfg", "map map01\r\n");
  Doom.Write("b.cfg", "b 1\r\n");
  Doom.Write("My Maps/a b.cfg", "in_sub 1\r\n");
  Doom.Write("abs.cfg", "absolute 1");
  const std::string maps = "[" + D("maps.cfg") + "]";
  struct Case {
    std::string editor;
    std::vector<std::string> routing;  // after the top header "[?]"
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"EXEC maps.cfg\r\n// exec maps.cfg", {"  " + maps, "  map map01", "// exec maps.cfg"}},
      {"  exec maps.cfg", {"  " + maps, "  map map01"}},
      {"\tExec\tmaps.cfg; // note", {"  " + maps, "  map map01"}},
      {"\"exec\" maps.cfg;;", {"  " + maps, "  map map01"}},
      {"exec maps.cfg b.cfg", {"  " + maps, "  map map01", "  [" + D("b.cfg") + "]", "  b 1"}},
      {"exec maps.cfg; EXEC b.cfg",
       {"  " + maps, "  map map01", "  [" + D("b.cfg") + "]", "  b 1"}},
      // A line that does more than exec files stands once, after their blocks.
      {"set x 1; exec maps.cfg // note",
       {"  " + maps, "  map map01", "set x 1; exec maps.cfg // note"}},
      {"exec no.cfg; echo hi",
       {"  [" + D("no.cfg") + "]", "  [ERROR: File not found! - " + D("no.cfg") + "]",
        "exec no.cfg; echo hi"}},
      // Not exec commands: quoted text, an alias's command, another word.
      {"echo \"exec maps.cfg\"\r\nalias m \"exec maps.cfg\"\r\nexecute maps.cfg",
       {"echo \"exec maps.cfg\"", "alias m \"exec maps.cfg\"", "execute maps.cfg"}},
      {"exec \"My Maps/a b.cfg\"", {"  [" + D("My Maps/a b.cfg") + "]", "  in_sub 1"}},
      {"exec " + D("abs.cfg"), {"  [" + D("abs.cfg") + "]", "  absolute 1"}},
      {"exec", {"  []", "  [ERROR: File not found! - ]"}},
      {"exec;", {"  []", "  [ERROR: File not found! - ]"}},
      {"exec maps.cfg\r\nexec maps.cfg", {"  " + maps, "  map map01", "  " + maps, "  map map01"}},
      {"   \r\nx 1", {"   ", "x 1"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> expected = {"[?]"};
    expected.insert(expected.end(), c.routing.begin(), c.routing.end());
    EXPECT_EQ(BuildRouting(c.editor, "?", Doom.Dir()), JoinCrLf(expected))
        << "editor text: " << c.editor;
  }
}

// Real files' forms, routed and reduced: nothing that still has effect is dropped.
TEST_F(RouteTest, ReduceToEffective_serverForms_keepEveryLiveSetting) {
  struct Case {
    std::string inc;  // inc.cfg, CR LF line ends
    std::string editor;
    std::vector<std::string> effective;  // after the top header "[?]"; "[inc]" is inc.cfg's header
  };
  const std::vector<Case> cases = {
      {"AddMap MAP01;\r\nAddMap MAP02; // second\r\nAddMap MAP01;\r\n",
       "exec inc.cfg;\r\nAddMap MAP03;",
       {"  [inc]", "  AddMap MAP01;", "  AddMap MAP02; // second", "  AddMap MAP01;",
        "AddMap MAP03;"}},
      {"SET DMFlags 0;\r\nsv_weaponstay 1;\r\n",
       "SET DMFlags 4;\r\nEXEC inc.cfg\r\nsv_nomonsters 1",
       {"  [inc]", "  SET DMFlags 0;", "  sv_weaponstay 1;", "sv_nomonsters 1"}},
      {"alias nm \"map map02\"\r\nalias vote \"echo no\"\r\n",
       "alias nm \"map map01\"\r\nexec inc.cfg // aliases\r\nHostname \"a\"; maxplayers 8\r\n"
       "set hostname \"b\"",
       {"  [inc]", "  alias nm \"map map02\"", "  alias vote \"echo no\"",
        "Hostname \"a\"; maxplayers 8", "set hostname \"b\""}},
      {"set fraglimit 10\r\n",
       "exec nothere.cfg\r\nexec inc.cfg\r\nexec gone.cfg\r\nfraglimit 20",
       {"  [" + D("nothere.cfg") + "]", "  [ERROR: File not found! - " + D("nothere.cfg") + "]",
        "  [inc]", "  [" + D("gone.cfg") + "]",
        "  [ERROR: File not found! - " + D("gone.cfg") + "]", "fraglimit 20"}},
      // A file run twice keeps its header wherever a line of its block stays, so that no
      // line seems to come from the file above; a block left empty loses its header.
      {"addmap MAP01\r\n",
       "exec inc.cfg\r\nexec inc.cfg",
       {"  [inc]", "  addmap MAP01", "  [inc]", "  addmap MAP01"}},
      {"hostname x\r\n", "exec inc.cfg\r\nexec inc.cfg", {"  [inc]", "  hostname x"}},
  };
  for (const Case& c : cases) {
    Doom.Write("inc.cfg", c.inc);
    TRouting routing = BuildRoutingReport(c.editor, "?", Doom.Dir());
    ReduceToEffective(routing);
    std::vector<std::string> expected = {"[?]"};
    for (const std::string& line : c.effective)
      expected.push_back(line == "  [inc]" ? "  [" + D("inc.cfg") + "]" : line);
    EXPECT_EQ(routing.Text, JoinCrLf(expected)) << c.editor;
  }
}

// Each routing line with the FILE:LINE: it comes from, also after the filters.
TEST_F(RouteTest, BuildRoutingReport_origins_nameTheLineOfEachRoutingLine) {
  Doom.Write("maps.cfg", "map map01\n\nhostname a\n");
  Doom.Write("loop.cfg", "x 1\r\nexec loop.cfg\r\n");
  const std::string top = D("server.cfg");
  const std::string maps = D("maps.cfg");
  const std::string editor =
      "// main\r\nexec maps.cfg; set x 1\r\nexec missing.cfg\r\nhostname b\r\nexec loop.cfg";
  TRouting routing = BuildRoutingReport(editor, top, Doom.Dir(), MaxRoutingSize, true);
  const auto prefixed = [](const TRouting& r) {
    std::vector<std::string> lines;
    const std::vector<std::string_view> text = SplitLines(r.Text);
    for (size_t i = 0; i < text.size(); ++i)
      lines.push_back(r.Origins.Prefix(i) + std::string(text[i]));
    return lines;
  };
  const std::vector<std::string> expected = {
      top + ":0:[" + top + "]",
      top + ":1:// main",
      top + ":2:  [" + maps + "]",
      maps + ":1:  map map01",
      maps + ":3:  hostname a",
      top + ":2:exec maps.cfg; set x 1",
      top + ":3:  [" + D("missing.cfg") + "]",
      top + ":3:  [ERROR: File not found! - " + D("missing.cfg") + "]",
      top + ":4:hostname b",
      top + ":5:  [" + D("loop.cfg") + "]",
  };
  const std::vector<std::string> lines = prefixed(routing);
  ASSERT_EQ(lines.size(), 41u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 10), expected);
  // The file that includes itself: its lines from loop.cfg, each header from its exec line.
  const std::string loop = D("loop.cfg");
  EXPECT_EQ(lines[10], loop + ":1:  x 1");
  EXPECT_EQ(lines[11], loop + ":2:    [" + loop + "]");
  EXPECT_EQ(lines[39], loop + ":2:" + RepeatStr("  ", 16) + "[" + loop + "]");
  EXPECT_EQ(lines[40], loop + ":2:" + RepeatStr("  ", 16) + "[ERROR: Too many recursions!]");
  EXPECT_EQ(routing.Text, BuildRouting(editor, top, Doom.Dir())) << "origins change nothing";

  Doom.Write("loop.cfg", "x 1\r\n");
  routing = BuildRoutingReport(editor, top, Doom.Dir(), MaxRoutingSize, true);
  ReduceToEffective(routing);
  EXPECT_EQ(prefixed(routing), (std::vector<std::string>{
                                   top + ":0:[" + top + "]",
                                   top + ":2:  [" + maps + "]",
                                   maps + ":1:  map map01",
                                   top + ":2:exec maps.cfg; set x 1",
                                   top + ":3:  [" + D("missing.cfg") + "]",
                                   top + ":3:  [ERROR: File not found! - " + D("missing.cfg") + "]",
                                   top + ":4:hostname b",
                                   top + ":5:  [" + D("loop.cfg") + "]",
                                   D("loop.cfg") + ":1:  x 1",
                               }));
}

TEST_F(RouteTest, BuildRouting_selfInclude_stopsAtDepthSeventeenWithRecursionError) {
  Doom.Write("loop.cfg", "exec loop.cfg\r\n");
  const TRouting routing = BuildRoutingReport("exec loop.cfg", "top.cfg", Doom.Dir());

  std::vector<std::string> expected = {"[top.cfg]"};
  for (int depth = 2; depth <= 17; ++depth)
    expected.push_back(RepeatStr("  ", depth - 1) + "[" + D("loop.cfg") + "]");
  expected.push_back(RepeatStr("  ", 16) + "[ERROR: Too many recursions!]");
  EXPECT_EQ(routing.Text, JoinCrLf(expected));
  EXPECT_TRUE(routing.ErrorWritten);
}

TEST_F(RouteTest, BuildRouting_missingFileAtDepthLimit_showsRecursionErrorOnly) {
  // Fifteen levels of files, then one that does not exist at depth 17.
  for (int i = 1; i <= 15; ++i)
    Doom.Write("l" + std::to_string(i) + ".cfg", "exec l" + std::to_string(i + 1) + ".cfg");
  const std::string routing = BuildRouting("exec l1.cfg", "?", Doom.Dir());
  const std::vector<std::string_view> lines = SplitLines(routing);
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[16], RepeatStr("  ", 16) + "[" + D("l16.cfg") + "]");
  EXPECT_EQ(lines[17], RepeatStr("  ", 16) + "[ERROR: Too many recursions!]");
}

TEST_F(RouteTest, BuildRouting_includedLineEnds_routeLikeTheirCrLfTwin) {
  const std::string twin = "a 1\r\n\r\nexec b.cfg\r\nc \"x y\"\r\n";
  Doom.Write("b.cfg", "b 1\r\n");
  Doom.Write("twin.cfg", twin);
  const std::string expected = BuildRouting("exec twin.cfg", "?", Doom.Dir());
  ASSERT_EQ(expected, JoinCrLf({"[?]", "  [" + D("twin.cfg") + "]", "  a 1",
                                "    [" + D("b.cfg") + "]", "    b 1", "  c \"x y\""}));
  for (const std::string& variant : {std::string("a 1\n\nexec b.cfg\nc \"x y\"\n"),
                                     std::string("a 1\r\rexec b.cfg\rc \"x y\"\r"),
                                     std::string("a 1\n\r\nexec b.cfg\rc \"x y\"")}) {
    Doom.Write("twin.cfg", variant);
    EXPECT_EQ(BuildRouting("exec twin.cfg", "?", Doom.Dir()), expected)
        << "file bytes: " << variant;
  }
}

TEST_F(RouteTest, BuildRoutingReport_errorFlag_onlyForErrorLinesOfTheBuilder) {
  Doom.Write("ok.cfg", "x 1\r\n");
  EXPECT_FALSE(
      BuildRoutingReport("exec ok.cfg\r\n// [ERROR: noted]", "?", Doom.Dir()).ErrorWritten);
  EXPECT_TRUE(BuildRoutingReport("exec nothere.cfg", "?", Doom.Dir()).ErrorWritten);
}

// What the editor colours as an error: the builder's own error lines, at any depth.
TEST_F(RouteTest, IsRoutingErrorLine_knowsTheBuildersErrorLinesOnly) {
  const std::string routing = BuildRouting("exec nothere.cfg\r\nexec deep.cfg", "?", Doom.Dir()) +
                              "\r\n" + BuildRoutingReport("a 1\r\nb 2", "?", Doom.Dir(), 12).Text;
  Doom.Write("deep.cfg", "exec deep.cfg");
  const std::string deep = BuildRouting("exec deep.cfg", "?", Doom.Dir());
  std::vector<std::string> errors;
  const std::string both = routing + "\r\n" + deep;
  for (const std::string_view line : SplitLines(both))
    if (IsRoutingErrorLine(line)) errors.emplace_back(line);
  EXPECT_EQ(errors,
            (std::vector<std::string>{"  [ERROR: File not found! - " + D("nothere.cfg") + "]",
                                      "  [ERROR: File not found! - " + D("deep.cfg") + "]",
                                      "[ERROR: Routing too large!]",
                                      RepeatStr("  ", 16) + "[ERROR: Too many recursions!]"}));
  for (const char* line :
       {"", "  ", "[ERROR: File not found! - x", "// [ERROR: Too many recursions!]",
        "[ERROR: noted]", "echo [ERROR: Routing too large!]"})
    EXPECT_FALSE(IsRoutingErrorLine(line)) << line;
  EXPECT_TRUE(IsRoutingErrorLine("[ERROR: Fatal error while a file operation!]"));
}

// Where a double-click on a header goes: the file the header names, at any depth.
TEST(RouteHeaderName, namesTheFileOfAHeaderOnly) {
  const struct {
    const char* Line;
    std::optional<std::string_view> Name;
  } cases[] = {
      {"[server.cfg]", "server.cfg"},
      {"    [/doom/maps 1.cfg]", "/doom/maps 1.cfg"},
      {"[]", ""},
      {"  [ERROR: File not found! - /doom/x.cfg]", std::nullopt},
      {"[ERROR: Too many recursions!]", std::nullopt},
      {"sv_hostname [x]", std::nullopt},
      {"[open", std::nullopt},
      {"  ", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(HeaderName(c.Line), c.Name) << c.Line;
}

TEST_F(RouteTest, BuildRoutingReport_sizeLimit_cutsAfterTheLastLineThatFits) {
  Doom.Write("inc.cfg", "abc\r\ndef\r\n");
  const std::string full = BuildRouting("exec inc.cfg\r\nlast", "?", Doom.Dir());
  const std::string header = "[?]\r\n  [" + D("inc.cfg") + "]";
  ASSERT_EQ(full, header + "\r\n  abc\r\n  def\r\nlast");

  // Exactly at the limit nothing changes.
  EXPECT_EQ(BuildRoutingReport("exec inc.cfg\r\nlast", "?", Doom.Dir(), full.size()).Text, full);
  EXPECT_FALSE(
      BuildRoutingReport("exec inc.cfg\r\nlast", "?", Doom.Dir(), full.size()).ErrorWritten);

  // One byte less: "last" does not fit; the error line ends the routing, unindented.
  const TRouting cut = BuildRoutingReport("exec inc.cfg\r\nlast", "?", Doom.Dir(), full.size() - 1);
  EXPECT_EQ(cut.Text, header + "\r\n  abc\r\n  def\r\n[ERROR: Routing too large!]");
  EXPECT_TRUE(cut.ErrorWritten);

  // A cut inside the included file: nothing of the including file follows either.
  EXPECT_EQ(BuildRoutingReport("exec inc.cfg\r\nlast", "?", Doom.Dir(), header.size() + 7).Text,
            header + "\r\n  abc\r\n[ERROR: Routing too large!]");
}

TEST_F(RouteTest, BuildRouting_includeBomb_endsAt64MiBWithSizeError) {
  // Executing itself three times would give 3^15 copies; the limit stops it at 64 MiB.
  Doom.Write("bomb.cfg", "// " + std::string(4000, 'x') +
                             "\r\nexec bomb.cfg\r\nexec bomb.cfg\r\nexec bomb.cfg\r\n");
  const TRouting routing = BuildRoutingReport("exec bomb.cfg", "?", Doom.Dir());
  const std::string tail = "\r\n[ERROR: Routing too large!]";
  ASSERT_GT(routing.Text.size(), tail.size());
  EXPECT_EQ(routing.Text.substr(routing.Text.size() - tail.size()), tail);
  EXPECT_LE(routing.Text.size() - tail.size(), MaxRoutingSize);
  EXPECT_GT(routing.Text.size(), MaxRoutingSize - 4100);
  EXPECT_TRUE(routing.ErrorWritten);
}

TEST_F(RouteTest, ACancelledRoutingStopsAtItsNextLine) {
  // The bomb would take seconds to reach its size bound; cancelled, nothing past the top header
  // is read, and the effective configuration is left empty: no doubles are removed.
  Doom.Write("bomb.cfg", "// " + std::string(4000, 'x') +
                             "\r\nexec bomb.cfg\r\nexec bomb.cfg\r\nexec bomb.cfg\r\n");
  const std::atomic<bool> cancel{true};
  EXPECT_EQ(BuildRoutingReport("exec bomb.cfg", "top.cfg", Doom.Dir(), MaxRoutingSize, true,
                               MaxRoutingRead, "\r\n", &cancel)
                .Text,
            "[top.cfg]");
  EXPECT_EQ(BuildEffectiveReport("a 1\r\na 2\r\nexec bomb.cfg", "top.cfg", Doom.Dir(),
                                 MaxRoutingSize, false, MaxRoutingRead, "\r\n", &cancel)
                .Text,
            "");
  const std::atomic<bool> goOn{false};
  EXPECT_EQ(BuildRoutingReport("a 1", "top.cfg", Doom.Dir(), MaxRoutingSize, false, MaxRoutingRead,
                               "\r\n", &goOn)
                .Text,
            "[top.cfg]\r\na 1");
}

TEST_F(RouteTest, BuildRouting_emptyLinesThatExecThemselves_endAtTheReadBound) {
  // Empty lines add no output, so only the bytes read can bound this: 2^16 reads of 64 KiB
  // without it. (At the default bound of 256 MiB it ends after about 4096 reads.)
  Doom.Write("self.cfg", "exec self.cfg\nexec self.cfg\n" + std::string(65536, '\n'));
  const size_t fileSize = 65536 + 28;
  const TRouting routing =
      BuildRoutingReport("exec self.cfg", "?", Doom.Dir(), MaxRoutingSize, false, 64 * fileSize);
  const std::string tail = "\r\n[ERROR: Routing too large!]";
  ASSERT_GT(routing.Text.size(), tail.size());
  EXPECT_EQ(routing.Text.substr(routing.Text.size() - tail.size()), tail);
  EXPECT_TRUE(routing.ErrorWritten);
  // 64 reads fit; the files too deep to be read show their headers and recursion errors.
  const std::string uniform = UniformLineEnds(routing.Text);  // the lines are views into it
  const std::vector<std::string_view> lines = SplitLines(uniform);
  const auto deep = std::count(lines.begin(), lines.end(),
                               std::string(32, ' ') + "[ERROR: Too many recursions!]");
  EXPECT_EQ(lines.size() - 2 - 2 * static_cast<size_t>(deep), 64u);

  // Under a bound, every read counts; reading exactly up to it changes nothing.
  Doom.Write("ab.cfg", "exec b.cfg\r\nexec b.cfg");
  Doom.Write("b.cfg", "x\r\n");  // 3 bytes, read twice, after the 22 bytes of ab.cfg
  const std::string full = BuildRouting("exec ab.cfg", "?", Doom.Dir());
  EXPECT_EQ(BuildRoutingReport("exec ab.cfg", "?", Doom.Dir(), MaxRoutingSize, false, 28).Text,
            full);
  const TRouting cut =
      BuildRoutingReport("exec ab.cfg", "?", Doom.Dir(), MaxRoutingSize, false, 27);
  EXPECT_EQ(cut.Text, JoinCrLf({"[?]", "  [" + D("ab.cfg") + "]", "    [" + D("b.cfg") + "]",
                                "    x", "[ERROR: Routing too large!]"}));
  EXPECT_TRUE(cut.ErrorWritten);
  // With origins, the error line has one too: that of the exec line that met the bound.
  const TRouting noted =
      BuildRoutingReport("exec ab.cfg", "?", Doom.Dir(), MaxRoutingSize, true, 27);
  EXPECT_EQ(noted.Text, cut.Text);
  ASSERT_EQ(noted.Origins.Lines.size(), 5u);
  EXPECT_EQ(noted.Origins.Prefix(4), D("ab.cfg") + ":2:");
}

TEST_F(RouteTest, BuildRouting_unreadableFile_givesItsHeaderAndOneErrorLineWhateverItsName) {
  // A DOOM folder whose name holds line breaks and exec words: the header and the error line
  // name the path (its pieces on lines of their own), and nothing in them is followed.
  const std::string doomDir = "/nonexistent\nexec y\n";
  const TRouting routing = BuildRoutingReport("exec x.cfg\r\nexec x.cfg", "?", doomDir);
  const std::string block =
      JoinCrLf({"  [/nonexistent", "  exec y", "  x.cfg]",
                "  [ERROR: File not found! - /nonexistent", "  exec y", "  x.cfg]"});
  EXPECT_EQ(routing.Text, "[?]\r\n" + block + "\r\n" + block);
  EXPECT_TRUE(routing.ErrorWritten);

  // A file over the size a document may have is a file error, never read whole.
  const std::string big = D("big.cfg");
  std::filesystem::resize_file(Doom.Write("big.cfg", ""), MaxDocumentSize + 1);
  EXPECT_EQ(BuildRouting("exec big.cfg", "?", Doom.Dir()),
            "[?]\r\n  [" + big + "]\r\n  [ERROR: Fatal error while a file operation!]");
  EXPECT_EQ(ReadWholeFile(big), "[ERROR: Fatal error while a file operation!]");
}

// The one-pass forms against the two-pass ones on random trees: a routing written with LF or
// to a sink has the same lines, and BuildEffectiveReport gives what ReduceToEffective of the
// routing gives, with the same origins, also where the size or the read limit cuts the routing.
TEST_F(RouteTest, OnePassForms_randomTrees_agreeWithRoutingThenFilters) {
  const std::vector<std::string> pieces = {"exec a.cfg",
                                           "exec b.cfg",
                                           "EXEC c.cfg; x 3",
                                           "exec nothere.cfg",
                                           "// c",
                                           "  // d",
                                           "x 1",
                                           "set X 2",
                                           "alias q x 5",
                                           "q",
                                           "dmflags 4",
                                           "sv_weaponstay 1",
                                           "echo hi",
                                           "",
                                           " ",
                                           "[m]",
                                           "a\rb"};
  const auto lf = [](std::string text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
      if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
  };
  std::mt19937 random(20261221);
  const auto randomText = [&] {
    std::string text;
    for (int k = static_cast<int>(random() % 8); k > 0; --k)
      text += pieces[random() % pieces.size()] + (random() % 4 ? "\r\n" : "\n");
    return text;
  };
  for (int round = 0; round < 100; ++round) {
    for (const char* name : {"a.cfg", "b.cfg", "c.cfg"}) Doom.Write(name, randomText());
    const std::string top = randomText();
    // Files that execute each other grow the routing to its bounds: bounds far below the
    // program's keep each round quick, and the small ones cut the routing anywhere.
    const size_t limit = random() % 3 ? size_t{1} << 16 : 20 + random() % 300;
    const size_t readLimit = random() % 4 ? size_t{1} << 18 : random() % 200;
    const bool origins = random() % 2;
    const TRouting routing =
        BuildRoutingReport(top, "top.cfg", Doom.Dir(), limit, origins, readLimit);
    const std::string context = "top: " + top + " limit " + std::to_string(limit);

    const TRouting lfRouting =
        BuildRoutingReport(top, "top.cfg", Doom.Dir(), limit, origins, readLimit, "\n");
    ASSERT_EQ(lfRouting.Text, lf(routing.Text)) << context;
    std::string streamed;
    TRouteBuilder builder(
        Doom.Dir(), limit, false, readLimit,
        {.LineEnd = "\n", .Sink = [&](std::string_view piece) { streamed += piece; }});
    builder.RouteFile(1, top, "top.cfg");
    ASSERT_EQ(builder.TakeOutput(), "");
    ASSERT_EQ(streamed, lfRouting.Text) << context;
    ASSERT_EQ(builder.ErrorWritten, routing.ErrorWritten) << context;

    TRouting reduced = routing;
    ReduceToEffective(reduced);
    for (const char* lineEnd : {"\r\n", "\n"}) {
      const TRouting effective =
          BuildEffectiveReport(top, "top.cfg", Doom.Dir(), limit, origins, readLimit, lineEnd);
      ASSERT_EQ(effective.Text, lineEnd[0] == '\n' ? lf(reduced.Text) : reduced.Text) << context;
      ASSERT_EQ(effective.ErrorWritten, reduced.ErrorWritten) << context;
      ASSERT_EQ(effective.Origins.Files, reduced.Origins.Files) << context;
      ASSERT_EQ(effective.Origins.Lines.size(), reduced.Origins.Lines.size()) << context;
      for (size_t line = 0; line < reduced.Origins.Lines.size(); ++line)
        ASSERT_EQ(effective.Origins.Prefix(line), reduced.Origins.Prefix(line)) << context;
    }
  }
}

}  // namespace
