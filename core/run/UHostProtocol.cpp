// The host's call and first line, written and read back.
#include "core/run/UHostProtocol.h"

#include <charconv>
#include <vector>

#include "core/run/URunParams.h"

namespace {

// Builds the host's command line and turns its first answer line into a THostHeader and back. The
// header is five words parted by spaces: this mark, three decimal numbers and the kind. Writer and
// parser must keep the same order and words, since ParseHostHeader goes by position alone.
constexpr std::string_view HeaderMark = "vostrel-host";

std::optional<int64_t> Number(std::string_view text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole word must be a number: "12x" stops at the x and is refused, as are an empty word and
  // a value beyond 64 bits.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// An argument that stays one, an empty one included.
std::string Word(std::string_view text) {
  // Left bare, an empty log would vanish from the line and the directory would be read in its
  // place.
  return text.empty() ? std::string("\"\"") : QuotedForCommandLine(text);
}

}  // namespace

std::string HostHeaderLine(const THostHeader& header) {
  const char* kind = header.Kind == TConsoleKind::PseudoConsole ? "console"
                     : header.Kind == TConsoleKind::Pipes       ? "pipes"
                                                                : "terminal";
  // Result 0, id 4120, handle 264 and a pseudo console give "vostrel-host 0 4120 264 console".
  return std::string(HeaderMark) + " " + std::to_string(header.Result) + " " +
         std::to_string(header.Id) + " " + std::to_string(header.Server) + " " + kind + "\n";
}

std::optional<THostHeader> ParseHostHeader(std::string_view line) {
  const std::vector<std::string> words = SplitWords(line);
  if (words.size() != 5 || words[0] != HeaderMark) return std::nullopt;
  const std::optional<int64_t> result = Number(words[1]);
  const std::optional<int64_t> id = Number(words[2]);
  const std::optional<int64_t> server = Number(words[3]);
  if (!result || !id || !server) return std::nullopt;
  THostHeader header;
  header.Result = static_cast<int>(*result);
  header.Id = *id;
  header.Server = static_cast<intptr_t>(*server);
  // Only these two kinds are accepted; a line ending in "terminal" yields nothing.
  if (words[4] == "console")
    header.Kind = TConsoleKind::PseudoConsole;
  else if (words[4] == "pipes")
    header.Kind = TConsoleKind::Pipes;
  else
    return std::nullopt;
  return header;
}

std::string HostCommandLine(std::string_view program, intptr_t commands, intptr_t output,
                            std::string_view log, const TStartCommand& command) {
  return Word(program) + " run --host " + std::to_string(commands) + " " + std::to_string(output) +
         " " + Word(log) + " " + Word(command.Dir) + " " + Word(command.File) + " " +
         Word(command.Params);
}
