// The one entry point of the engine: the routing, the effective configuration, the two filters
// and the server's execution, each made on the path that suits what is asked.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/route/UCheck.h"
#include "core/route/URouteCfg.h"

enum class TEngineForm : uint8_t {
  Route,           // the routing of a configuration
  Effective,       // its effective configuration: the routing without comments and doubles
  DeleteComments,  // a given text (the routing pane's) without its comment lines
  DeleteDoubles,   // a given text without the lines that later lines override
  Values,          // the check of a launch: what the server ends with, and its findings
};

// How the engine shares out its work: pieces of about Piece bytes, read on up to Threads
// threads, the caller's among them (0: what the machine gives, up to eight). Tests set both,
// so that every path runs on any machine.
struct TEngineTuning {
  size_t Piece = size_t{1} << 20;
  size_t Threads = 0;
};

struct TEngineAsk {
  TEngineForm Form = TEngineForm::Route;
  // The configuration (its lines ending as the editor reads them), or the text to filter.
  // Values: the bytes that stand for the configuration the launch names.
  std::string_view Text;
  std::string_view FileName;  // the configuration's name, as its top header shows it
  std::string_view DoomDir;   // relative exec paths are resolved against it
  // Values: the launch's arguments as the server gets them, -cfg FILE among them.
  std::vector<std::string> LaunchArgs;
  // Values: false keeps only what the server ends with and prints: the state in Check.State
  // (as LaunchValues leaves it) and its complaints in Text, or in Stream as they come; none of
  // the check's findings.
  bool WithFindings = true;
  bool WithOrigins = false;  // Route and Effective: note where each line comes from
  // A filter: the origins of the text's lines, of which the result keeps those it keeps.
  const TRouteOrigins* TextOrigins = nullptr;
  std::string_view LineEnd = "\r\n";  // what joins the result's lines
  size_t Limit = MaxRoutingSize;
  size_t ReadLimit = MaxRoutingRead;
  // When set and true, the work stops at the next line and its result is of no use.
  const std::atomic<bool>* Cancel = nullptr;
  // Route: the routing goes here as it is built, in pieces of about a MiB, instead of into
  // the result's text; with origins, each line after the "FILE:LINE:" it comes from (as
  // TRouteOrigins::Prefix gives it), and the result holds no origins. Effective: the same of
  // the lines that stay, once they are known. Values without findings: the server's
  // complaints.
  std::function<void(std::string_view)> Stream;
};

// The path that made a result, for tests and the benchmark to see.
enum class TEnginePath : uint8_t {
  Whole,     // written whole on the caller's thread: the routing, values, a small filter
  Streamed,  // the routing handed to the stream as it was built
  Pieces,    // read in pieces (the routing's runs, or a text's), settled in order, one walk
  // The same, continued where the limit cut the routing: the piece at the cut read again up
  // to the line that does not fit.
  PiecesCut,
  // The same, from the first piece with the letters of "alias" on read again in full, for the
  // walk that follows aliases.
  PiecesAliases,
  PiecesCutAliases,  // both
};

struct TEngineResult {
  std::string Text;           // Values without findings and stream: the server's complaints
  bool ErrorWritten = false;  // the routing holds an error line of its own
  TRouteOrigins Origins;      // with origins, or of a filtered text
  TLaunchCheck Check;         // Values
  TEnginePath Path = TEnginePath::Whole;
  size_t Threads = 1;  // how many threads read the lines, the caller's among them
};

// Does what is asked, choosing the path in one place (see its table in UEngine.cpp).
TEngineResult RunEngine(const TEngineAsk& ask, const TEngineTuning& tuning = {});

// The effective configuration of a routing as the literal filters make it: DeleteComments,
// then DeleteDoubles, each over the whole text. Its origins,
// when it has them, follow the lines that stay.
void ReduceToEffective(TRouting& routing);

// RunEngine's effective configuration of a configuration, with the default tuning: the same
// text as ReduceToEffective of its routing, its lines joined by lineEnd.
TRouting BuildEffectiveReport(std::string_view text, std::string_view fileName,
                              std::string_view doomDir, size_t limit = MaxRoutingSize,
                              bool withOrigins = false, size_t readLimit = MaxRoutingRead,
                              std::string_view lineEnd = "\r\n",
                              const std::atomic<bool>* cancel = nullptr);
