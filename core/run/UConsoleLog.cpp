// The console log: append, flush, roll over.
#include "core/run/UConsoleLog.h"

#include <ctime>
#include <filesystem>
#include <system_error>

#include "core/text/UConst.h"
#include "core/text/UCustomString.h"
#include "core/text/UNativeName.h"
#include "core/text/UTxtFile.h"

// Picks where a server's console log goes and appends to it, rolling over by a byte count kept in
// memory. Open sets path, limit and the size already on disk; Write adds to that size and calls
// RollOver once the limit is reached. Start goes through Write, so a heading can cause a roll too.
// Without an open file Write drops its bytes silently.
std::string ConsoleLogPath(std::string_view cfgFile, std::string_view fallbackDir) {
  const std::string folder = FolderPart(cfgFile);
  std::string name(cfgFile.substr(folder.size()));
  const size_t dot = name.rfind('.');
  // A leading dot is kept, so ".cfg" is not erased to an empty name; "a.b.cfg" loses only ".cfg".
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  name += Const::ConsoleLogSuffix;
  const std::string beside = folder + name;
  std::error_code ec;
  const bool exists = std::filesystem::exists(NativePath(beside), ec);
  if (MayWriteFile(beside) || (!exists && FolderTakesNewFiles(folder))) return beside;
  std::string fallback(fallbackDir);
  if (!fallback.empty() && !IsPathSeparator(fallback.back())) fallback += '/';
  return fallback + name;
}

std::string TimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

TConsoleLog::~TConsoleLog() {
  if (File) std::fclose(File);
}

bool TConsoleLog::Open(const std::string& path, uint64_t limit) {
  if (File) std::fclose(File);
  LogPath = path;
  Limit = limit;
  File = OpenNativeFile(path, "ab");
  if (!File) return false;
  std::error_code ec;
  const auto size = std::filesystem::file_size(NativePath(path), ec);
  // Earlier content counts towards the limit; an unreadable size counts as 0.
  Size = ec ? 0 : static_cast<uint64_t>(size);
  return true;
}

void TConsoleLog::Start(std::string_view commandLine) {
  std::string heading(Const::ConsoleLogHeading);
  heading.append(TimeStamp())
      .append(" ")
      .append(Const::MsgServerStarted)
      .append(": ")
      .append(commandLine)
      .append("\n");
  Write(heading);
}

void TConsoleLog::Write(std::string_view bytes) {
  if (!File || bytes.empty()) return;
  // Tested before writing, so no block is split: with limit 100 and size 90, 30 bytes make 120,
  // and the next write rolls.
  if (Size >= Limit) RollOver();
  // RollOver leaves File null when reopening fails.
  if (!File) return;
  std::fwrite(bytes.data(), 1, bytes.size(), File);
  std::fflush(File);
  Size += bytes.size();
}

void TConsoleLog::RollOver() {
  // Closed first, since Windows generally refuses to rename an open file.
  std::fclose(File);
  std::error_code ec;
  std::filesystem::rename(NativePath(LogPath), NativePath(LogPath + ".1"), ec);
  File = OpenNativeFile(LogPath, "ab");
  Size = 0;
}

std::string ConsoleNote(std::string_view text, bool atLineStart) {
  std::string line;
  if (!atLineStart) line.push_back('\n');
  line.append(Const::ConsoleNoteMark).append(TimeStamp()).append(" ").append(text).append("\n");
  return line;
}
