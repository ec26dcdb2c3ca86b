// Windows: the host of a watched server, vostrel-cli run --host, which the editor and
// vostrel-cli run start in place of the server. It starts the server on a pseudo console
// (pipes where none is offered), passes its console both ways, and outlives the program that
// started it: once that one has gone (left the server running, or ended), the host writes the
// console into the log and, at the end, the server's exit code. It exits with that code.
#pragma once

#include <cstdint>
#include <string>

#include "core/run/UServerCommand.h"

// The host's work: commands (lines) read from the handle commands, the console written to
// output until the starter has gone, then into log. Answers the server's exit code, or -1
// when it could not be started (the header has said why). POSIX: -1 at once.
int HostServer(intptr_t commands, intptr_t output, const std::string& log,
               const TStartCommand& command);
