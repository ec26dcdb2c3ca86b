// The command of a server start, shared by the start itself and the run dialog's preview.
#include "core/run/UServerCommand.h"

#include <algorithm>
#include <filesystem>

TStartCommand ServerCommand(const TLaunch& launch) {
  const std::string& doomDir = launch.ServerDir;
  const std::string& servExe = launch.ServerExe;
  TStartCommand command;
  command.Dir = doomDir;
#ifdef _WIN32
  // The file the settings check found: a bare name would let the shell search the PATH for
  // another program of that name. Each argument is quoted where the runtime would split it.
  command.File = doomDir + servExe;
  command.Params = LaunchParameters(launch);
#else
  // The file is fixed before the working directory changes, so a relative DOOM directory
  // still names the same file.
  std::error_code ec;
  const std::filesystem::path file = std::filesystem::absolute(doomDir + servExe, ec);
  command.File = ec ? doomDir + servExe : file.string();
  command.Args = LaunchArguments(launch);
#endif
  return command;
}

std::string ShellQuoted(std::string_view word) {
  const auto plain = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("@%+=:,./_-").find(c) != std::string_view::npos;
  };
  if (!word.empty() && std::all_of(word.begin(), word.end(), plain)) return std::string(word);
  std::string quoted = "'";
  for (const char c : word) {
    if (c == '\'')
      quoted.append("'\\''");
    else
      quoted += c;
  }
  return quoted.append("'");
}

std::string PosixCommandLine(std::string_view file, const std::vector<std::string>& args) {
  std::string line = ShellQuoted(file);
  for (const std::string& arg : args) line.append(" ").append(ShellQuoted(arg));
  return line;
}

std::string WindowsCommandLine(std::string_view file, std::string_view params) {
  const bool quote = file.empty() || file.find_first_of(" \t") != std::string_view::npos;
  std::string line;
  if (quote)
    line.append("\"").append(file).append("\"");
  else
    line.append(file);
  return line.append(params);
}

std::string ShownCommand(const TStartCommand& command) {
#ifdef _WIN32
  return WindowsCommandLine(command.File, command.Params);
#else
  return PosixCommandLine(command.File, command.Args);
#endif
}
