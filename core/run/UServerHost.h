// Windows: the host of a watched server, vostrel-cli run --host, which the editor and
// vostrel-cli run start in place of the server. It starts the server on a pseudo console
// (pipes where none is offered), passes its console both ways, and outlives the program that
// started it: once that one has gone (left the server running, or ended), the host writes the
// console into the log and, at the end, the server's exit code. It exits with that code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/run/UServerCommand.h"

// How a server's console reaches this program.
enum class TConsoleKind { Terminal, PseudoConsole, Pipes };

// The host's first line to its starter, then the server's console follows: the start's
// result number, the server's process id, the host's handle of the server (for the starter
// to duplicate) and the kind of console.
struct THostHeader {
  int Result = 0;
  int64_t Id = 0;
  intptr_t Server = 0;
  TConsoleKind Kind = TConsoleKind::Pipes;
};
std::string HostHeaderLine(const THostHeader& header);
std::optional<THostHeader> ParseHostHeader(std::string_view line);

// The host's command line: program run --host COMMANDS OUTPUT LOG DIR FILE PARAMS, each a
// word as the C runtime reads it back (the handles as numbers).
std::string HostCommandLine(std::string_view program, intptr_t commands, intptr_t output,
                            std::string_view log, const TStartCommand& command);

// The host's work: commands (lines) read from the handle commands, the console written to
// output until the starter has gone, then into log. Answers the server's exit code, or -1
// when it could not be started (the header has said why). POSIX: -1 at once.
int HostServer(intptr_t commands, intptr_t output, const std::string& log,
               const TStartCommand& command);
