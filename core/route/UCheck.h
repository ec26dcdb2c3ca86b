// The check of a whole launch before the server starts: its command line read as the server
// reads it, the configuration it names, the IWAD and PWADs with their maps, and everything the
// server refuses, clamps or ignores, each finding with its kind and line.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/route/UValues.h"

struct TLaunchCheck {
  TServerState State;                 // what the server ends with
  std::vector<TDiagnostic> Findings;  // every finding, the launch's own first
  std::string ConfigFile;             // the configuration the server reads
  std::vector<std::string> Wads;      // the WADs found and loaded, IWAD first
  bool HasError() const;
};

// The launch's arguments (without the program) as the server gets them, the folder it runs in
// (ending with its separator, or empty for the current one). The configuration is read from
// disk, unless configText is given: then it stands for the file's bytes (an editor's text).
TLaunchCheck CheckLaunch(const std::vector<std::string>& args, const std::string& serverDir,
                         std::optional<std::string_view> configText = std::nullopt,
                         const std::atomic<bool>* cancel = nullptr);

// CheckLaunch's run of the launch (the WADs read for their maps) without the check's
// findings: what the server ends with, as a TExecution with Complaints leaves it, the
// complaints the server prints passed to complaints as they come.
TServerState LaunchValues(const std::vector<std::string>& args, const std::string& serverDir,
                          std::optional<std::string_view> configText,
                          const std::atomic<bool>* cancel,
                          const std::function<void(std::string_view)>& complaints);

// FindingLine for each finding, each line ended by LF.
std::string FindingsText(const TLaunchCheck& check);

// The exit status of a check: 0 when clean, 1 with warnings or notes only, 3 with an error.
int CheckStatus(const TLaunchCheck& check);
