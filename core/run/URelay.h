// A server left running when the editor ends: a relay process (vostrel-cli run --relay) takes
// over its terminal and goes on writing its console into its log.
#pragma once

#include <string>

#include "core/run/UServerProcess.h"

// Starts the relay program cli on the released server, detached from this program (its own
// session, standard streams on the null device); false when it could not be started, in
// which case the terminal is still the caller's. Windows: there is no relay (false).
bool StartRelay(const std::string& cli, const TReleasedProcess& server, const std::string& log);

// The relay's work: everything the terminal fd delivers, into the log, until the server
// process id has gone and nothing more comes; then its end as the keeper's status pipe
// (status, -1 for none) gives it. Answers 0.
int RelayConsole(int fd, int64_t processId, const std::string& log, int status);
