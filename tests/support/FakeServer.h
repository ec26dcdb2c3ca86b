// A fake DOOM server for launch tests: a shell script (on Windows the program FakeServerMain.cpp)
// that records its arguments, its working directory, its process id and its parent's in files
// beside it.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/TempDir.h"

// Each record appears whole (written aside, then renamed): arguments NUL-terminated in "args",
// the directory in "cwd", its id in "pid", the parent's id in "ppid" (the last record).
inline constexpr std::string_view FakeServerScript =
    "#!/bin/sh\n"
    "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > args.tmp && mv args.tmp args\n"
    "pwd -P > cwd.tmp && mv cwd.tmp cwd\n"
    "echo $$ > pid.tmp && mv pid.tmp pid\n"
    "echo $PPID > ppid.tmp && mv ppid.tmp ppid\n";

// The file name of a server program: Windows starts only a name with a program's extension.
inline std::string ServerFile(std::string_view name) {
#ifdef _WIN32
  return std::string(name) + ".exe";
#else
  return std::string(name);
#endif
}

inline std::string InstallServer(const TTempDir& doom, std::string_view name,
                                 std::string_view body = FakeServerScript,
                                 std::filesystem::perms perms = std::filesystem::perms::owner_all) {
#ifdef _WIN32
  if (body == FakeServerScript) {
    const std::string path = doom.Write(name, "");
    std::filesystem::copy_file(VOSTREL_FAKE_SERVER, NativePath(path),
                               std::filesystem::copy_options::overwrite_existing);
    return path;
  }
#endif
  const std::string path = doom.Write(name, body);
  std::filesystem::permissions(NativePath(path), perms);
  return path;
}

// The server runs on its own: waits (up to 5 s) until it has written the file.
inline std::string AwaitFile(const std::string& path) {
  for (int i = 0; i < 500 && !std::filesystem::exists(path); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return TTempDir::Read(path);
}

// The arguments the server was started with (without the program itself). Waits until the
// server has written its last record, so that it no longer writes when the folder goes.
inline std::vector<std::string> RecordedArgs(const TTempDir& doom) {
  AwaitFile(doom.Path("ppid"));
  const std::string bytes = TTempDir::Read(doom.Path("args"));
  std::vector<std::string> args;
  for (size_t start = 0, end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
    args.push_back(bytes.substr(start, end - start));
  return args;
}
