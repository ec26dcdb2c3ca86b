// Windows: how the watched server's host is called and how it answers: its command line, and
// the first line it writes before the server's console.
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
