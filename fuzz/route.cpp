// The route builder on real files: the input, cut at NUL bytes, is the editor text and the
// files 1.cfg to 3.cfg of a DOOM folder, which may exec one another (and 0.cfg is the editor
// text saved). An LF file routes as its CR LF twin, every routing line has its origin, a
// routing's effective configuration is its own effective configuration, and the one made while
// routing is the same, also on threads.
#include <string>
#include <string_view>
#include <vector>

#include "core/effective/UDeleteComments.h"
#include "core/effective/UDeleteDoubles.h"
#include "core/effective/UEngine.h"
#include "core/route/URouteCfg.h"
#include "core/text/UConst.h"
#include "core/text/UCustomString.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Small bounds keep each run short; the bounds themselves are what the limits test.
constexpr size_t OutputLimit = size_t{64} << 10;
constexpr size_t ReadLimit = size_t{16} << 10;

const TTempDir& Doom() {
  static const TTempDir dir = MakeFuzzDir();
  return dir;
}

std::string WithoutCr(std::string_view text) {
  std::string out;
  for (const char c : text)
    if (c != '\r') out += c;
  return out;
}

std::string CrLfTwin(std::string_view lfText) {
  std::string out;
  for (const char c : lfText) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Writes the files as the pieces say, each made over by the given form, and routes the first.
template <typename Form>
TRouting RouteAll(const std::vector<std::string>& pieces, Form form) {
  for (size_t i = 0; i < 4; ++i)
    Doom().Write(std::to_string(i) + ".cfg", i < pieces.size() ? form(pieces[i]) : std::string());
  return BuildRoutingReport(UniformLineEnds(form(pieces[0])), Doom().Path("0.cfg"), Doom().Dir(),
                            OutputLimit, true, ReadLimit);
}

bool SameOrigins(const TRouteOrigins& a, const TRouteOrigins& b) {
  if (a.Files != b.Files || a.Lines.size() != b.Lines.size()) return false;
  for (size_t i = 0; i < a.Lines.size(); ++i)
    if (a.Lines[i].File != b.Lines[i].File || a.Lines[i].Line != b.Lines[i].Line) return false;
  return true;
}

bool EndsAtABound(std::string_view routing) { return routing.ends_with(Const::RouteTooLarge); }

std::string Effective(const std::string& routing) { return DeleteDoubles(DeleteComments(routing)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> pieces = Pieces(InputOf(data, size), 4);
  const auto asGiven = [](const std::string& piece) { return piece; };
  const TRouting routing = RouteAll(pieces, asGiven);
  FuzzCheck(routing.Text.size() <= OutputLimit + 29, "the routing keeps to its size bound");
  FuzzCheck(routing.Text.find("\r\n\r\n") == std::string::npos && !routing.Text.starts_with("\r\n"),
            "a routing holds no empty line");
  FuzzCheck(RouteAll(pieces, asGiven).Text == routing.Text, "routing twice gives the same text");
  FuzzCheck(routing.Origins.Lines.size() == static_cast<size_t>(LineCount(routing.Text)),
            "every routing line has its origin");
  const std::string effective = Effective(routing.Text);
  FuzzCheck(Effective(effective) == effective, "effective(effective(r)) == effective(r)");
  FuzzCheck(BuildEffectiveReport(UniformLineEnds(pieces[0]), Doom().Path("0.cfg"), Doom().Dir(),
                                 OutputLimit, false, ReadLimit)
                    .Text == effective,
            "the effective configuration made while routing is the routing's, filtered");
  // The threaded paths, with pieces small enough for a short input to fill several.
  const std::string top = UniformLineEnds(pieces[0]);
  const std::string name = Doom().Path("0.cfg");
  const std::string doomDir = Doom().Dir();
  TEngineAsk ask;
  ask.Form = TEngineForm::Effective;
  ask.Text = top;
  ask.FileName = name;
  ask.DoomDir = doomDir;
  ask.Limit = OutputLimit;
  ask.ReadLimit = ReadLimit;
  const TEngineTuning threads{64, 4};
  for (const bool origins : {false, true}) {
    ask.WithOrigins = origins;
    FuzzCheck(RunEngine(ask, threads).Text == effective,
              "the effective configuration read on threads is the routing's, filtered");
  }
  ask.Form = TEngineForm::DeleteDoubles;
  ask.Text = routing.Text;
  FuzzCheck(RunEngine(ask, threads).Text == DeleteDoubles(routing.Text),
            "a text's doubles removed on threads are those removed on one");

  const TRouting lf = RouteAll(pieces, [](const std::string& p) { return WithoutCr(p); });
  const TRouting crlf =
      RouteAll(pieces, [](const std::string& p) { return CrLfTwin(WithoutCr(p)); });
  // The twin has more bytes to read, so it may meet the bound where the LF file does not.
  if (!EndsAtABound(lf.Text) && !EndsAtABound(crlf.Text))
    FuzzCheck(lf.Text == crlf.Text && lf.ErrorWritten == crlf.ErrorWritten &&
                  SameOrigins(lf.Origins, crlf.Origins),
              "an LF file routes as its CR LF twin");
  return 0;
}
