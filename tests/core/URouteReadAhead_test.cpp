// The files of a routing read ahead on a thread: in the router's order, as the router reads
// them, and the routing the same with or without them.
#include "core/route/URouteReadAhead.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/route/URouteCfg.h"
#include "support/TempDir.h"

namespace {

TEST(RouteReadAhead, execArguments_areTheFilesOfEachExecLineInOrder) {
  struct TCase {
    std::string Text;
    std::vector<std::string> Arguments;
  };
  const std::vector<TCase> cases = {
      {"", {}},
      {"x 1\r\nexec a.cfg b.cfg\nEXEC \"c d.cfg\" // e.cfg\rexec",
       {"a.cfg", "b.cfg", "c d.cfg", ""}},
      {"// exec a.cfg\r\necho exec b.cfg\r\nexecute c.cfg\r\nset exec d.cfg", {}},
      {"x 1; exec a.cfg; exec b.cfg\r\n\texec c.cfg ; y 2", {"a.cfg", "b.cfg", "c.cfg"}},
      {"exec a.cfg\r\rexec b.cfg\n\nexec c.cfg", {"a.cfg", "b.cfg", "c.cfg"}},
  };
  for (const TCase& test : cases) EXPECT_EQ(ExecArguments(test.Text), test.Arguments) << test.Text;
}

// Depth first, each file as far as the bytes left allow; a file not the one read ahead ends
// the reading ahead.
TEST(RouteReadAhead, take_givesTheRoutersNextFileElseNothingFromThenOn) {
  TTempDir doom;
  doom.Write("a.cfg", "exec c.cfg\r\n");
  doom.Write("b.cfg", "x 1\r\n");
  const std::string top = "exec a.cfg\r\nexec b.cfg missing.cfg";
  {
    TRouteReadAhead ahead(doom.Dir(), 100, top, MaxRouteDepth);
    const std::optional<TFileAhead> a = ahead.Take(doom.Path("a.cfg"), 100);
    ASSERT_TRUE(a && a->Status == TReadStatus::Read);
    EXPECT_EQ(*a->Bytes, "exec c.cfg\r\n");
    const std::optional<TFileAhead> c = ahead.Take(doom.Path("c.cfg"), 88);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Status, TReadStatus::Unreadable);
    const std::optional<TFileAhead> b = ahead.Take(doom.Path("b.cfg"), 88);
    ASSERT_TRUE(b && b->Status == TReadStatus::Read);
    EXPECT_EQ(*b->Bytes, "x 1\r\n");
    EXPECT_EQ(ahead.Take(doom.Path("missing.cfg"), 83)->Status, TReadStatus::Unreadable);
    EXPECT_FALSE(ahead.Take(doom.Path("a.cfg"), 83));  // every file was taken
  }
  {
    TRouteReadAhead ahead(doom.Dir(), 100, top, MaxRouteDepth);
    EXPECT_FALSE(ahead.Take(doom.Path("b.cfg"), 100));
    EXPECT_FALSE(ahead.Take(doom.Path("a.cfg"), 100));
  }
  {
    // b.cfg does not fit in the 4 bytes left: the routing ends there, and so does the walk.
    TRouteReadAhead ahead(doom.Dir(), 16, top, MaxRouteDepth);
    ASSERT_TRUE(ahead.Take(doom.Path("a.cfg"), 16));
    ASSERT_TRUE(ahead.Take(doom.Path("c.cfg"), 4));
    const std::optional<TFileAhead> b = ahead.Take(doom.Path("b.cfg"), 4);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Status, TReadStatus::TooLarge);
    EXPECT_FALSE(ahead.Take(doom.Path("missing.cfg"), 4));
  }
}

// Files that execute each other and themselves, cut by every limit: the routing read ahead is
// the routing read by the router alone, in every form.
TEST(RouteReadAhead, routing_randomTrees_sameWithAndWithoutReadingAhead) {
  TTempDir doom;
  const std::vector<std::string> pieces = {"exec a.cfg",
                                           "exec b.cfg",
                                           "EXEC c.cfg; x 3",
                                           "exec nothere.cfg",
                                           "exec a.cfg b.cfg",
                                           "// exec c.cfg",
                                           "x 1",
                                           "set X 2",
                                           "",
                                           "a\rb",
                                           "exec \"c.cfg\" // b.cfg"};
  std::mt19937 random(20261221);
  const auto randomText = [&] {
    std::string text;
    for (int k = static_cast<int>(random() % 12); k > 0; --k)
      text += pieces[random() % pieces.size()] + (random() % 4 ? "\r\n" : "\n");
    return text;
  };
  for (int round = 0; round < 60; ++round) {
    for (const char* name : {"a.cfg", "b.cfg", "c.cfg"}) doom.Write(name, randomText());
    const std::string top = randomText();
    const size_t limit = random() % 3 ? size_t{1} << 16 : 20 + random() % 300;
    const size_t readLimit = random() % 4 ? size_t{1} << 18 : random() % 200;
    const bool prefixed = random() % 2;
    // From the first file on, or from a later one, the files read before it read again.
    const size_t from = random() % 2 ? 0 : random() % 300;
    const auto route = [&](size_t readAheadFrom) {
      std::string text;
      TRouteBuilder builder(doom.Dir(), limit, false, readLimit,
                            {.LineEnd = "\n",
                             .Sink = [&](std::string_view piece) { text += piece; },
                             .Cancel = nullptr,
                             .Runs = nullptr,
                             .Prefixed = prefixed,
                             .ReadAheadFrom = readAheadFrom});
      builder.RouteFile(1, top, "top.cfg");
      builder.TakeOutput();
      return std::make_pair(text, builder.ErrorWritten);
    };
    ASSERT_EQ(route(from), route(SIZE_MAX))
        << "top: " << top << " limit " << limit << " read " << readLimit << " from " << from;
  }
}

}  // namespace
