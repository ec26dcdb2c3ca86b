// Every form of the engine through every path it may take, on random include trees and texts:
// each row of the table forces a path by its tuning (small pieces, one thread or four), and
// each result is compared with the literal reference, the routing written whole and then
// filtered on one thread.
#include "core/effective/UEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/effective/UDeleteComments.h"
#include "core/effective/UDeleteDoubles.h"
#include "core/text/UConst.h"
#include "core/text/UServerLine.h"
#include "support/TempDir.h"

namespace {

constexpr size_t KiB = size_t{1} << 10;

// ThreadSanitizer runs these tests many times slower: it gets fewer and smaller trees, and only
// the rows of small pieces, which start the threads it is there to watch.
#if defined(__SANITIZE_THREAD__)
constexpr bool Watched = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool Watched = true;
#else
constexpr bool Watched = false;
#endif
#else
constexpr bool Watched = false;
#endif

// A row: what is asked, and how the engine may share it out; a streamed row hands its result
// to a stream, as the command-line tool asks.
struct TRow {
  TEngineForm Form;
  bool Origins;
  TEngineTuning Tuning;
  const char* LineEnd;
  bool Streamed = false;
};

std::vector<TRow> Rows(TEngineForm form, std::initializer_list<bool> originsOrNot) {
  std::vector<TRow> rows;
  for (const bool origins : originsOrNot)
    for (const TEngineTuning tuning :
         {TEngineTuning{4 * KiB, 1}, TEngineTuning{4 * KiB, 4}, TEngineTuning{size_t{1} << 20, 4}})
      for (const char* lineEnd : {"\r\n", "\n"})
        // Comment removal joins the lines that stay by CR LF, the editor's line end.
        if ((form != TEngineForm::DeleteComments || lineEnd[0] == '\r') &&
            !(Watched && tuning.Piece > 4 * KiB))
          rows.push_back({form, origins, tuning, lineEnd});
  // The effective configuration streamed: joined on one thread into the stream, its origins
  // written before the lines.
  if (form == TEngineForm::Effective)
    for (const bool origins : originsOrNot)
      for (const char* lineEnd : {"\r\n", "\n"})
        rows.push_back({form, origins, TEngineTuning{4 * KiB, 4}, lineEnd, true});
  return rows;
}

std::string RowName(const TRow& row) {
  const char* const forms[] = {"route", "effective", "comments", "doubles", "values"};
  return std::string(forms[static_cast<int>(row.Form)]) + (row.Origins ? " --origin" : "") +
         " piece " + std::to_string(row.Tuning.Piece) + " threads " +
         std::to_string(row.Tuning.Threads) + (row.LineEnd[0] == '\n' ? " LF" : " CRLF") +
         (row.Streamed ? " streamed" : "");
}

std::string Lf(std::string_view text) {
  std::string lf;
  lf.reserve(text.size());
  for (size_t at = 0; at < text.size(); ++at)
    if (text[at] != '\r' || at + 1 == text.size() || text[at + 1] != '\n') lf += text[at];
  return lf;
}

// Each line of a text after the "FILE:LINE:" its origin gives.
std::string Prefixed(std::string_view text, std::string_view lineEnd,
                     const TRouteOrigins& origins) {
  std::string prefixed;
  for (size_t line = 0, start = 0;; ++line) {
    const size_t end = std::min(text.find(lineEnd, start), text.size());
    if (line > 0) prefixed += lineEnd;
    prefixed.append(origins.Prefix(line)).append(text.substr(start, end - start));
    if (end == text.size()) break;
    start = end + lineEnd.size();
  }
  return prefixed;
}

// A configuration and the files it executes, written into a DOOM directory.
struct TCase {
  std::string Top;
  size_t Limit = MaxRoutingSize;
};

// Lines as operators write them, with the names few enough to repeat: settings in every form,
// comments (also after a command), blank lines, ";" lines (of guarded settings, flags, quotes
// and escapes too), flags words and flag variables, exec lines to later files and to missing
// ones, lines that do more than exec.
std::string RandomLine(std::mt19937& random, int file, int files, bool aliases, int& execs) {
  const auto n = [&] { return std::to_string(random() % 24); };
  const auto later = [&] {
    if (file + 1 >= files) return "missing" + n() + ".cfg";
    const int next = file + 1 + static_cast<int>(random() % static_cast<unsigned>(files - file));
    return next < files ? "t" + std::to_string(next) + ".cfg" : "missing" + n() + ".cfg";
  };
  unsigned kind = random() % (aliases ? 26 : 23);
  // A few exec lines a file, so that a tree's routing stays within a few MiB.
  if (kind >= 13 && kind <= 16 && execs-- <= 0) kind = 0;
  switch (kind) {
    case 0:
      return "set sv_a" + n() + " 1";
    case 1:
      return "sv_b" + n() + " \"x y\"";
    case 2:
      return "A" + n() + " 2 // trailing";
    case 3:
      return "  x" + n() + " 3";
    case 4:
      return "// comment " + n();
    case 5:
      return "";
    case 6:
      return "   ";
    case 7:
      return "\tdmflags " + n();
    case 8:
      return "sv_weaponstay " + n();
    case 9:
      return "addmap map0" + n();
    case 10:
      return "x" + n() + " 1; y" + n() + " 2";
    case 11:
      return "; ";
    case 12:
      return "echo hi";
    case 13:
    case 14:
      return file + 1 < files ? "exec " + later() : "b" + n() + " 4";
    case 15:
      return "exec " + later() + " ; z" + n() + " 1";
    case 16:
      return "EXEC \"" + later() + "\" // c";
    case 17:
      return "set";
    case 18:
      return "sv_a" + n() + " \"e\\\"q\"";
    case 19:
      return "\tsv_weaponstay " + n() + "\t;\tdmflags " + n() + " // flags";
    case 20:
      return "maxteams " + n() + "; x" + n() + " 1";
    case 21:
      return "x" + n() + " 1; set y" + n() + " \"a;b\"; z" + n() + " 3;";
    case 22:
      return "sv_a" + n() + " \"c\\\\\"; y" + n() + " \"d//e\"";
    case 23:
      return "alias a" + n() + " \"x" + n() + " 5\"";
    case 24:
      return "a" + n();
    default:
      return "alias a" + n();
  }
}

std::string RandomText(std::mt19937& random, int file, int files, bool aliases, size_t size) {
  const char* const ends[] = {"\r\n", "\r\n", "\n", "\r"};
  int execs = Watched ? 2 : 3;
  std::string text;
  while (text.size() < size)
    text += RandomLine(random, file, files, aliases, execs) + ends[random() % 4];
  if (random() % 2) text += RandomLine(random, file, files, aliases, execs);
  return text;
}

// The tree's file names in its exec lines, under the tree's folder of the DOOM directory.
std::string InFolder(std::string text, const std::string& folder) {
  for (const std::string_view before : {" t", "\"t", " missing", "\"missing"})
    for (size_t at = text.find(before); at != std::string::npos;
         at = text.find(before, at + folder.size() + before.size()))
      text.insert(at + 1, folder);
  return text;
}

// Small trees, and trees whose files are large enough to share out in pieces of 4 KiB; some
// define aliases, some are cut by a small limit.
std::vector<TCase> WriteCases(const TTempDir& doom) {
  std::mt19937 random(20261221);
  std::vector<TCase> cases;
  for (int tree = 0; tree < (Watched ? 8 : 24); ++tree) {
    const bool aliases = tree % 4 == 3;
    const bool large = tree % 3 != 0;
    const std::string prefix = "tree" + std::to_string(tree) + "/";
    const int files = 2 + static_cast<int>(random() % 4);
    for (int file = 1; file < files; ++file) {
      const size_t size =
          large ? (Watched ? 8 + random() % 8 : 12 + random() % 32) * KiB : 40 + random() % 400;
      doom.Write(prefix + "t" + std::to_string(file) + ".cfg",
                 InFolder(RandomText(random, file, files, aliases, size), prefix));
    }
    TCase test;
    test.Top = InFolder(RandomText(random, 0, files, aliases, 200), prefix);
    if (tree % 5 == 4) test.Limit = (20 + random() % 40) * KiB;
    cases.push_back(test);
  }
  // A routing of several MiB: a file executed many times, read in pieces of 4 KiB.
  std::string big = RandomText(random, 1, 1, false, (Watched ? 24 : 200) * KiB);
  doom.Write("big.cfg", big);
  // The limit cuts the routing within a large file, after an alias is defined and run or not.
  cases.push_back({"exec big.cfg\r\nexec big.cfg\r\n", big.size() / 2});
  cases.push_back({"alias a \"x 1\"\r\nexec big.cfg\r\na\r\nexec big.cfg\r\n", big.size() / 2});
  cases.push_back({"exec big.cfg\r\n" + std::string(9, ' ') +
                       "exec big.cfg big.cfg big.cfg\r\n"
                       "exec big.cfg; exec big.cfg big.cfg\nexec big.cfg\rexec big.cfg big.cfg",
                   MaxRoutingSize});
  return cases;
}

// The references of a case: the routing written whole (CR LF, origins noted), then the
// literal filters, on one thread.
struct TReferences {
  TRouting Routing;  // which the filters' rows filter
  TRouting Effective;
  TRouting Comments;
  TRouting Doubles;
};

TReferences ReferencesOf(const TCase& test, const std::string& doomDir) {
  TReferences refs;
  refs.Routing = BuildRoutingReport(test.Top, "top.cfg", doomDir, test.Limit, true);
  refs.Effective = refs.Routing;
  ReduceToEffective(refs.Effective);
  std::vector<size_t> kept;
  refs.Comments.Text = DeleteComments(std::string_view(refs.Routing.Text), &kept);
  refs.Comments.Origins = refs.Routing.Origins.Kept(kept);
  refs.Doubles.Text = DeleteDoubles(std::string_view(refs.Routing.Text), &kept);
  refs.Doubles.Origins = refs.Routing.Origins.Kept(kept);
  return refs;
}

// What a row should give (CR LF), and what the row's pieces read: the runs every line of the
// routing, a filter its text.
struct TReference {
  const TRouting& Routing;
  const TRouting& Expected;
  bool AliasLetters;
  size_t ReadSize;
};

TReference ReferenceOf(const TRow& row, const TReferences& refs) {
  const TRouting& expected = row.Form == TEngineForm::Effective        ? refs.Effective
                             : row.Form == TEngineForm::DeleteComments ? refs.Comments
                             : row.Form == TEngineForm::DeleteDoubles  ? refs.Doubles
                                                                       : refs.Routing;
  const std::string_view read = refs.Routing.Text;
  return {refs.Routing, expected, FindAliasWord(read, 0) != std::string_view::npos, read.size()};
}

// The path a row must take, and whether it must run on more than one thread (false: on one;
// nothing: either, for a text near the size where threads begin).
struct TExpectedPath {
  TEnginePath Path;
  std::optional<bool> Threaded;
};

TExpectedPath ExpectedPath(const TRow& row, const TReference& ref) {
  const bool cut = ref.Routing.Text.ends_with(Const::RouteTooLarge);
  // A text of one piece is read on one thread.
  const size_t pieces = ref.ReadSize / row.Tuning.Piece;
  std::optional<bool> threaded;
  if (row.Tuning.Threads == 1 || pieces < 2) threaded = false;
  if (row.Tuning.Threads > 1 && pieces >= 16) threaded = true;
  const TEnginePath pieced =
      cut ? (ref.AliasLetters ? TEnginePath::PiecesCutAliases : TEnginePath::PiecesCut)
          : (ref.AliasLetters ? TEnginePath::PiecesAliases : TEnginePath::Pieces);
  switch (row.Form) {
    case TEngineForm::Route:
      return {row.Origins ? TEnginePath::Whole : TEnginePath::Streamed, false};
    case TEngineForm::DeleteComments:
    case TEngineForm::Values:
      return {TEnginePath::Whole, false};
    case TEngineForm::Effective:
      return {pieced, threaded};
    case TEngineForm::DeleteDoubles:
      // A text of two pieces is shared out as soon as there are threads to share it; no limit
      // cuts it.
      if (threaded == false) return {TEnginePath::Whole, false};
      return {ref.AliasLetters ? TEnginePath::PiecesAliases : TEnginePath::Pieces, true};
  }
  return {TEnginePath::Whole, false};
}

// Every case through every row of the form; each path of paths must have been taken.
void RunRows(TEngineForm form, std::initializer_list<bool> originsOrNot,
             std::initializer_list<TEnginePath> paths) {
  TTempDir doom;
  const std::string doomDir = doom.Dir();
  const std::vector<TCase> cases = WriteCases(doom);
  const std::vector<TRow> rows = Rows(form, originsOrNot);
  std::vector<int> taken(8, 0);
  for (size_t c = 0; c < cases.size(); ++c) {
    const TCase& test = cases[c];
    const TReferences refs = ReferencesOf(test, doomDir);
    for (const TRow& row : rows) {
      const std::string context = "case " + std::to_string(c) + ", " + RowName(row);
      const TReference ref = ReferenceOf(row, refs);
      const bool filter =
          row.Form == TEngineForm::DeleteComments || row.Form == TEngineForm::DeleteDoubles;
      std::string streamed;
      TEngineAsk ask{.Form = row.Form,
                     .Text = filter ? std::string_view(ref.Routing.Text) : test.Top,
                     .FileName = "top.cfg",
                     .DoomDir = doomDir,
                     .LaunchArgs = {},
                     .WithOrigins = row.Origins,
                     .TextOrigins = filter && row.Origins ? &ref.Routing.Origins : nullptr,
                     .LineEnd = row.LineEnd,
                     .Limit = test.Limit,
                     .ReadLimit = MaxRoutingRead,
                     .Cancel = nullptr,
                     .Stream = {}};
      if ((row.Form == TEngineForm::Route && !row.Origins) || row.Streamed)
        ask.Stream = [&](std::string_view piece) { streamed += piece; };
      TEngineResult result = RunEngine(ask, row.Tuning);
      const std::string expected =
          row.LineEnd[0] == '\n' ? Lf(ref.Expected.Text) : ref.Expected.Text;
      if (row.Streamed) {
        // Each line after its origin when origins are asked for; the result holds neither.
        ASSERT_TRUE(result.Text.empty() && result.Origins.Lines.empty()) << context;
        ASSERT_EQ(streamed,
                  row.Origins ? Prefixed(expected, row.LineEnd, ref.Expected.Origins) : expected)
            << context;
        ASSERT_EQ(result.ErrorWritten, ref.Expected.ErrorWritten) << context;
        EXPECT_EQ(static_cast<int>(result.Path), static_cast<int>(ExpectedPath(row, ref).Path))
            << context;
        ++taken[static_cast<int>(result.Path)];
        continue;
      }
      if (ask.Stream) result.Text = std::move(streamed);
      ASSERT_EQ(result.Text, expected) << context;
      if (!filter) {
        ASSERT_EQ(result.ErrorWritten, ref.Expected.ErrorWritten) << context;
      }
      if (row.Origins) {
        ASSERT_EQ(result.Origins.Files, ref.Expected.Origins.Files) << context;
        ASSERT_EQ(result.Origins.Lines.size(), ref.Expected.Origins.Lines.size()) << context;
        for (size_t line = 0; line < ref.Expected.Origins.Lines.size(); ++line) {
          const TLineOrigin got = result.Origins.Lines[line];
          const TLineOrigin want = ref.Expected.Origins.Lines[line];
          ASSERT_TRUE(got.File == want.File && got.Line == want.Line)
              << context << ", line " << line << ": " << result.Origins.Prefix(line)
              << " instead of " << ref.Expected.Origins.Prefix(line);
        }
      }
      const TExpectedPath path = ExpectedPath(row, ref);
      EXPECT_EQ(static_cast<int>(result.Path), static_cast<int>(path.Path)) << context;
      if (path.Threaded) {
        EXPECT_EQ(result.Threads > 1, *path.Threaded) << context;
      }
      ++taken[static_cast<int>(result.Path)];
    }
  }
  for (const TEnginePath path : paths)
    EXPECT_GT(taken[static_cast<int>(path)], 0) << "path " << static_cast<int>(path);
}

// Each form apart, so that each keeps within its time under the sanitizers.
TEST(Engine, route_writtenWholeOrStreamed_givesTheRouting) {
  RunRows(TEngineForm::Route, {false, true}, {TEnginePath::Whole, TEnginePath::Streamed});
}

// Streamed with origins, each line follows its "FILE:LINE:" as the origins of the whole routing
// give it: line numbers past every carry, a limit's cut, pieces of the stream, both line ends.
TEST(Engine, routeWithOriginsStreamed_writesEachLineAfterItsOrigin) {
  TTempDir doom;
  const std::string doomDir = doom.Dir();
  const std::vector<TCase> cases = WriteCases(doom);
  for (size_t c = 0; c < cases.size(); ++c) {
    for (const std::string_view lineEnd : {"\n", "\r\n"}) {
      const TCase& test = cases[c];
      const TRouting whole = BuildRoutingReport(test.Top, "top.cfg", doomDir, test.Limit, true,
                                                MaxRoutingRead, lineEnd);
      const std::string expected = Prefixed(whole.Text, lineEnd, whole.Origins);
      std::string streamed;
      size_t pieces = 0;
      TEngineAsk ask{.Form = TEngineForm::Route,
                     .Text = test.Top,
                     .FileName = "top.cfg",
                     .DoomDir = doomDir,
                     .LaunchArgs = {},
                     .WithOrigins = true,
                     .TextOrigins = nullptr,
                     .LineEnd = lineEnd,
                     .Limit = test.Limit,
                     .ReadLimit = MaxRoutingRead,
                     .Cancel = nullptr,
                     .Stream = [&](std::string_view piece) {
                       streamed += piece;
                       ++pieces;
                     }};
      const TEngineResult result = RunEngine(ask);
      const std::string context = "case " + std::to_string(c) + (lineEnd[0] == '\n' ? " LF" : "");
      ASSERT_EQ(streamed, expected) << context;
      EXPECT_EQ(result.ErrorWritten, whole.ErrorWritten) << context;
      EXPECT_TRUE(result.Text.empty() && result.Origins.Lines.empty()) << context;
      EXPECT_EQ(static_cast<int>(result.Path), static_cast<int>(TEnginePath::Streamed));
      if (c + 1 == cases.size()) {
        EXPECT_GT(pieces, 1u) << context;
      }
    }
  }
}

TEST(Engine, effective_ofTheRunsCutOrFollowingAliases_givesTheRoutingFiltered) {
  RunRows(TEngineForm::Effective, {false},
          {TEnginePath::Pieces, TEnginePath::PiecesCut, TEnginePath::PiecesAliases,
           TEnginePath::PiecesCutAliases});
}

TEST(Engine, effectiveWithOrigins_ofTheRunsCutOrFollowingAliases_givesTheRoutingFiltered) {
  RunRows(TEngineForm::Effective, {true},
          {TEnginePath::Pieces, TEnginePath::PiecesCut, TEnginePath::PiecesAliases,
           TEnginePath::PiecesCutAliases});
}

TEST(Engine, deleteComments_givesTheLiteralFilter) {
  RunRows(TEngineForm::DeleteComments, {false, true}, {TEnginePath::Whole});
}

TEST(Engine, deleteDoubles_onEveryPath_givesTheLiteralFilter) {
  RunRows(TEngineForm::DeleteDoubles, {false},
          {TEnginePath::Whole, TEnginePath::Pieces, TEnginePath::PiecesAliases});
}

TEST(Engine, deleteDoublesWithOrigins_onEveryPath_givesTheLiteralFilter) {
  RunRows(TEngineForm::DeleteDoubles, {true},
          {TEnginePath::Whole, TEnginePath::Pieces, TEnginePath::PiecesAliases});
}

}  // namespace
