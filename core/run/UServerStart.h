// Starting the server process on its own, and the message for each failure of a start.
#pragma once

#include <string>
#include <string_view>

#include "core/run/URunParams.h"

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

// Starts the server in the working directory doomDir, detached: the program keeps no handle
// to it and does not wait. On Windows the shell opens servExe with ParameterString; elsewhere
// the file doomDir + servExe (joined directly, never searched in PATH) is executed with
// ArgumentVector, without a shell.
int StartServer(const std::string& doomDir, const std::string& servExe, const TRunChoices& choices);

// The message shown for a result number; empty for success and every unnamed number.
std::string_view RunResultMessage(int result);
