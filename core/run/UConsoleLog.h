// The log of a server's console: everything it printed, written as it comes, each start headed
// by the date and the command line, rolled over at a size so that a weekend fits.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// The log beside the configuration, "NAME.console.log" for "NAME.cfg"; in fallbackDir (the
// settings' folder) when the configuration's folder takes no new file.
std::string ConsoleLogPath(std::string_view cfgFile, std::string_view fallbackDir);

// A log at or past this size is renamed to PATH.1 (replacing the older one) and begun anew.
inline constexpr uint64_t ConsoleLogLimit = uint64_t{10} << 20;

class TConsoleLog {
 public:
  TConsoleLog() = default;
  ~TConsoleLog();
  TConsoleLog(const TConsoleLog&) = delete;
  TConsoleLog& operator=(const TConsoleLog&) = delete;

  // Opens the log for appending; false when it cannot be written.
  bool Open(const std::string& path, uint64_t limit = ConsoleLogLimit);
  bool IsOpen() const { return File != nullptr; }
  const std::string& Path() const { return LogPath; }
  // The heading of a start: "==== 2026-12-21 10:00:00 Server started: COMMAND LINE".
  void Start(std::string_view commandLine);
  // Bytes as they come, flushed at once so that a killed editor loses none of them.
  void Write(std::string_view bytes);

 private:
  void RollOver();

  std::FILE* File = nullptr;
  std::string LogPath;
  uint64_t Limit = ConsoleLogLimit;
  uint64_t Size = 0;
};

// The local time as "2026-12-21 10:00:00".
std::string TimeStamp();

// A line of the console's own, "*** TIME TEXT", on a line of its own after what came before
// (which ended at a line's start, or not).
std::string ConsoleNote(std::string_view text, bool atLineStart);
