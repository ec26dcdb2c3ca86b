// Starting the server process on its own, and the message for each failure of a start.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/run/UServerCommand.h"

// Result numbers of a start, those of the Windows shell's "open" operation; a number above
// 32 means started. Elsewhere a failure is mapped to the row of its cause.
inline constexpr int RunOutOfResources = 0;
inline constexpr int RunFileNotFound = 2;
inline constexpr int RunPathNotFound = 3;
inline constexpr int RunAccessDenied = 5;
inline constexpr int RunOutOfMemory = 8;
inline constexpr int RunBadFormat = 11;
inline constexpr int RunSharingViolation = 26;
inline constexpr int RunAssociationIncomplete = 27;
inline constexpr int RunNoAssociation = 31;
inline constexpr int RunDllNotFound = 32;
inline constexpr int RunStarted = 33;
// A failure that no message names (the program shows nothing for it).
inline constexpr int RunOtherFailure = 1;

// What a start gives: a result number, and the server's process id when it started and the
// system named it (0 otherwise).
struct TStartResult {
  int Result = RunOtherFailure;
  int64_t ProcessId = 0;
};

inline bool IsStarted(int result) { return result > RunDllNotFound; }

// Starts the command in its working directory, detached: the program keeps no handle to the
// server and does not wait. On Windows the shell opens the file with the parameter string;
// elsewhere the file (never searched in PATH) is executed with the arguments, without a shell.
TStartResult StartServer(const TStartCommand& command);

#ifndef _WIN32
// The result number of a start that failed with errno error while changing into the working
// directory (changingDir) or executing the file.
int StartFailure(int error, bool changingDir);
#endif

// The message shown for a result number; empty for success and every unnamed number.
std::string_view RunResultMessage(int result);
// What the run dialog says after a start: "Server started (process 1234)", or without the
// process when the system did not name it.
std::string StartedMessage(int64_t processId);
