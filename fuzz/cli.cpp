// The command-line tool's arguments: the input, cut at NUL bytes, is the argument list, where
// "@ok", "@bad" and "@dir" stand for two configurations and the DOOM folder of a scratch
// folder. Exit status and streams always agree, and "effective" is the routing's filters.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "cli/UCli.h"
#include "core/effective/UDeleteComments.h"
#include "core/effective/UDeleteDoubles.h"
#include "core/settings/UIni.h"
#include "core/text/UConst.h"
#include "fuzz/FuzzSupport.h"

namespace {

struct TCall {
  int Status = -1;
  std::string Out;
  std::string Err;
};

const TTempDir& Folder() {
  static const TTempDir dir = MakeFuzzDir();
  return dir;
}

void WriteFiles() {
  static bool written = false;
  if (written) return;
  written = true;
  Folder().Write("ok.cfg", "// top\nhostname \"a\"\nexec inc.cfg\nhostname \"b\"\n");
  Folder().Write("inc.cfg", "maxplayers 8\r\n// inner\r\nmaxplayers 9\r\n");
  Folder().Write("bad.cfg", "exec missing.cfg\nexec bad.cfg\n");
  Folder().Write("vsl.ini", "doomdir \"" + Folder().Dir() + "\"\r\n");
}

std::string Substituted(const std::string& arg) {
  if (arg == "@ok") return Folder().Path("ok.cfg");
  if (arg == "@bad") return Folder().Path("bad.cfg");
  if (arg == "@dir") return Folder().Dir();
  return arg;
}

TCall Call(const std::vector<std::string>& args) {
  GlobalIni = ClassIni();
  GlobalIni.SetFolder(Folder().Dir());
  std::ostringstream out;
  std::ostringstream err;
  TCall call;
  call.Status = RunCli(args, out, err);
  call.Out = out.str();
  call.Err = err.str();
  return call;
}

// The routing text back from the tool's lines.
std::string CrLfText(std::string out) {
  if (!out.empty()) out.pop_back();
  std::string text;
  for (const char c : out) {
    if (c == '\n') text += '\r';
    text += c;
  }
  return text;
}

std::string LfLines(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out + '\n';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteFiles();
  std::vector<std::string> args;
  if (size > 0)
    for (const std::string& piece : Pieces(InputOf(data, size), 6))
      args.push_back(Substituted(piece));
  const TCall call = Call(args);
  FuzzCheck(call.Status >= 0 && call.Status <= 3, "the exit status is 0 to 3");
  FuzzCheck(call.Status != 3 || args[0] == "check", "only a check finds an error of a launch");
  if (call.Status == 2) {
    FuzzCheck(call.Out.empty(), "a failed call prints nothing");
    FuzzCheck(call.Err == Const::CliUsage ||
                  (call.Err.starts_with("ERROR: ") && call.Err.ends_with("\n")),
              "a failed call says why, or shows the usage");
  } else {
    // values tells the server's complaints on standard error, and then only; a check writes
    // its findings on standard output, and has some exactly when its status is not 0.
    const bool complaints = call.Status == 1 && args[0] == "values";
    if (args[0] == "check")
      FuzzCheck(call.Out.empty() == (call.Status == 0), "a check's status is its findings");
    FuzzCheck(call.Err.empty() != complaints, "errors are written where the status says so");
    FuzzCheck(call.Out.empty() || call.Out.back() == '\n', "output ends with a line end");
  }
  FuzzCheck(call.Status != 1 || args[0] == "route" || args[0] == "effective" ||
                args[0] == "values" || args[0] == "check",
            "only a routing or the values report an error");
  const TCall again = Call(args);
  FuzzCheck(again.Status == call.Status && again.Out == call.Out && again.Err == call.Err,
            "the same call gives the same answer");
  // (With --origin every line carries its FILE:LINE: prefix, which the filters do not read.)
  const bool prefixed = std::find(args.begin(), args.end(), "--origin") != args.end();
  if (args.size() > 1 && args[0] == "route" && call.Status != 2 && !prefixed) {
    std::vector<std::string> effectiveArgs = args;
    effectiveArgs[0] = "effective";
    const TCall effective = Call(effectiveArgs);
    FuzzCheck(effective.Status == call.Status, "effective fails where route fails");
    FuzzCheck(effective.Out == LfLines(DeleteDoubles(DeleteComments(CrLfText(call.Out)))),
              "effective prints the routing without comments and overridden commands");
  }
  return 0;
}
