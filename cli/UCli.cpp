// The subcommands of vostrel-cli on top of the core: route, effective, values, check, dmflags,
// dmflags2, dmflags3 (run and unit in UCliRun).
#include "cli/UCli.h"

#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "cli/UCliRun.h"
#include "core/dmflags/UDmFlagsEdit.h"
#include "core/effective/UEngine.h"
#include "core/route/UCheck.h"
#include "core/route/URouteCfg.h"
#include "core/route/UValues.h"
#include "core/run/ULastStart.h"
#include "core/run/ULaunch.h"
#include "core/settings/UIni.h"
#include "core/settings/UState.h"
#include "core/text/UConst.h"
#include "core/text/UCustomString.h"
#include "core/text/UServerFacts.h"
#include "core/text/UTxtFile.h"

namespace {

constexpr int ExitOk = 0;
constexpr int ExitRoutingError = 1;
constexpr int ExitUsage = 2;

#ifdef _WIN32
constexpr char NativeSeparator = '\\';
#else
constexpr char NativeSeparator = '/';
#endif

int UsageError(std::ostream& err) {
  err << Const::CliUsage;
  return ExitUsage;
}

// A DOOM directory with a line break would put that break into every path and error line.
bool UsableDoomDir(std::string_view dir) {
  return !dir.empty() && dir.find_first_of("\r\n") == std::string_view::npos;
}

// A call on a configuration: FILE [--doomdir DIR] [--origin], options before or after FILE;
// its bytes (with uniform line ends unless they are the server's) and the DOOM directory they
// are routed against; for a launch, the server's arguments after "--".
struct TFileCall {
  std::string File;
  std::string Bytes;
  std::string DoomDir;
  bool WithOrigins = false;
  std::optional<std::vector<std::string>> ServerArgs;
};

// What a call takes: --origin where the command prints lines; "--" followed by the server's
// arguments, and the file's bytes as they are, where it runs a launch.
enum class TCallKind { Lines, Launch };

// The call, or nothing after a usage error (status 2, the usage shown) or an unreadable file
// (status 2, the message shown). named gets the configuration's name as soon as it is known,
// for the message when memory runs out.
std::optional<TFileCall> ReadFileCall(const std::vector<std::string>& args, TCallKind kind,
                                      std::ostream& err, int& status, std::string& named) {
  const bool takesOrigin = kind == TCallKind::Lines;
  status = ExitUsage;
  const auto usage = [&]() -> std::optional<TFileCall> {
    UsageError(err);
    return std::nullopt;
  };
  std::optional<std::string> file;
  std::optional<std::string> doomDir;
  bool withOrigins = false;
  bool optionsEnded = false;
  std::optional<std::vector<std::string>> serverArgs;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!optionsEnded && arg == "--" && kind == TCallKind::Launch) {
      serverArgs.emplace(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    }
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg == "--doomdir") {
      if (i + 1 >= args.size() || !UsableDoomDir(args[i + 1])) return usage();
      doomDir = args[++i];
    } else if (!optionsEnded && arg.rfind("--doomdir=", 0) == 0) {
      doomDir = arg.substr(10);
      if (!UsableDoomDir(*doomDir)) return usage();
    } else if (!optionsEnded && takesOrigin && arg == "--origin") {
      withOrigins = true;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      return usage();
    } else if (file) {
      return usage();
    } else {
      file = arg;
    }
  }
  if (!file) return usage();
  named = *file;

  const TFileBytes bytes = ReadFileBytes(*file, MaxDocumentSize);
  if (bytes.Status != TReadStatus::Read) {
    err << (bytes.Status == TReadStatus::TooLarge ? Const::MsgFileTooLarge : Const::MsgFileNotFound)
        << *file << '\n';
    return std::nullopt;
  }
  status = ExitOk;
  return TFileCall{*file, kind == TCallKind::Launch ? bytes.Bytes : UniformLineEnds(bytes.Bytes),
                   CliDoomDir(doomDir, *file), withOrigins, std::move(serverArgs)};
}

// The launch of a call: the file named by -cfg, then the arguments after "--", else the
// entries ticked at the last start (none when nothing is remembered).
std::vector<std::string> LaunchArgsOf(const TFileCall& call) {
  TLaunch launch;
  launch.ConfigFile = call.File;
  if (call.ServerArgs) {
    launch.Args = *call.ServerArgs;
  } else {
    TRunChoices last = LoadLastStart(StateFilePath(GlobalIni.IniFile()));
    last.RunFileName = call.File;
    launch = LaunchOf("", "", last);
  }
  return LaunchArguments(launch);
}

// Each line of an LF text followed by a newline, written at once; with origins, each line
// after the "FILE:LINE:" it comes from.
void WriteLines(std::ostream& out, std::string_view text, const TRouteOrigins* origins) {
  if (!origins) {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.put('\n');
    return;
  }
  std::string lines;
  lines.reserve(text.size() + 1);
  size_t start = 0;
  size_t number = 0;
  for (;;) {
    const size_t lf = text.find('\n', start);
    lines += origins->Prefix(number++);
    lines.append(text.substr(start, lf == std::string_view::npos ? lf : lf - start));
    lines.push_back('\n');
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
}

// What the engine is asked for a file of the command line, its lines joined by LF.
TEngineAsk AskFor(TEngineForm form, const TFileCall& call) {
  return {.Form = form,
          .Text = call.Bytes,
          .FileName = call.File,
          .DoomDir = call.DoomDir,
          .LaunchArgs = {},
          .WithFindings = true,
          .WithOrigins = call.WithOrigins,
          .TextOrigins = nullptr,
          .LineEnd = "\n",
          .Limit = MaxRoutingSize,
          .ReadLimit = MaxRoutingRead,
          .Cancel = nullptr,
          .Stream = {}};
}

// The launch of the call run: what the server ends with and every finding; without
// complaints, or else only the server's complaints, which go there as they come.
TEngineResult RunLaunch(const TFileCall& call,
                        std::function<void(std::string_view)> complaints = {}) {
  TEngineAsk ask = AskFor(TEngineForm::Values, call);
  ask.LaunchArgs = LaunchArgsOf(call);
  ask.WithFindings = !complaints;
  ask.Stream = std::move(complaints);
  return RunEngine(ask);
}

// route / effective FILE [--doomdir DIR] [--origin]. The routing goes to out as it is built,
// the effective configuration as its lines are joined: neither is held whole.
int RunRouting(const std::vector<std::string>& args, bool effective, std::ostream& out,
               std::ostream& err, std::string& file) {
  int status = ExitOk;
  const std::optional<TFileCall> call = ReadFileCall(args, TCallKind::Lines, err, status, file);
  if (!call) return status;
  TEngineAsk ask = AskFor(effective ? TEngineForm::Effective : TEngineForm::Route, *call);
  ask.Stream = [&out](std::string_view piece) {
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
  };
  const TEngineResult result = RunEngine(ask);
  WriteLines(out, result.Text, call->WithOrigins ? &result.Origins : nullptr);
  return result.ErrorWritten ? ExitRoutingError : ExitOk;
}

// values FILE [--doomdir DIR] [-- SERVER-ARGS...]: what the server ends up with; its
// complaints on the error stream, written as the launch runs.
int RunValues(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              std::string& file) {
  int status = ExitOk;
  const std::optional<TFileCall> call = ReadFileCall(args, TCallKind::Launch, err, status, file);
  if (!call) return status;
  bool complained = false;
  const TEngineResult ends = RunLaunch(*call, [&err, &complained](std::string_view piece) {
    err.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    complained = true;
  });
  out << ValuesText(ends.Check.State);
  return complained ? ExitRoutingError : ExitOk;
}

// check FILE [--doomdir DIR] [-- SERVER-ARGS...]: every finding of the launch on standard
// output; 0 when clean, 1 with warnings or notes, 3 with an error.
int RunCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             std::string& file) {
  int status = ExitOk;
  const std::optional<TFileCall> call = ReadFileCall(args, TCallKind::Launch, err, status, file);
  if (!call) return status;
  const TLaunchCheck check = RunLaunch(*call).Check;
  out << FindingsText(check);
  return CheckStatus(check);
}

// dmflags / dmflags2 / dmflags3 VALUE: the number OK would write, the checked labels, the
// bits no label names.
int RunFlags(const std::vector<std::string>& args, uint8_t kind, std::ostream& out,
             std::ostream& err) {
  // An option is no value ("-5" is: the dialog reads it as 5).
  if (args.size() != 2 || args[1].rfind("--", 0) == 0) return UsageError(err);
  const TFlagsReading reading = ReadFlagsValue(kind, args[1]);
  out << reading.Number << '\n';
  for (const std::string_view label : reading.Checked) out << label << '\n';
  if (reading.OtherBits != 0) out << Const::CliOtherBits << reading.OtherBits << '\n';
  return ExitOk;
}

// One command line; file gets the name of the configuration it reads.
int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               std::string& file) {
  if (args.empty()) return UsageError(err);
  const std::string& command = args[0];
  if (command == "--help" && args.size() == 1) {
    out << Const::CliUsage;
    return ExitOk;
  }
  if (command == "--version" && args.size() == 1) {
    out << Const::AppTitle << '\n';
    return ExitOk;
  }
  if (command == "route" || command == "effective")
    return RunRouting(args, command == "effective", out, err, file);
  if (command == "values") return RunValues(args, out, err, file);
  if (command == "check") return RunCheck(args, out, err, file);
  if (command == "run") return RunServerCli(args, out, err);
  if (command == "unit") return PrintUnit(args, out, err);
  for (uint8_t word = 1; word <= 3; ++word)
    if (command == FlagsWordName(word)) return RunFlags(args, word, out, err);
  return UsageError(err);
}

}  // namespace

std::string CliDoomDir(const std::optional<std::string>& given, const std::string& file) {
  if (given) {
    std::string dir = *given;
    if (!IsPathSeparator(dir.back())) dir += NativeSeparator;
    return dir;
  }
  GlobalIni.ReadSettingsFile();
  if (GlobalIni.DoomDir != Unset && !GlobalIni.DoomDir.empty()) return GlobalIni.DoomDir;
  return FolderPart(file);
}

// Memory that runs out ends the command with a message and status 2 rather than an abort: what
// was printed until then is incomplete, and the status says so.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string file;
  try {
    return RunCommand(args, out, err, file);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {  // a size beyond what can be asked for
  }
  out.flush();
  err << Const::MsgNotEnoughMemory << file << '\n';
  return ExitUsage;
}
