// Runs a program with an argument vector, without a shell, its output and error streams
// written to files, its input read from inPath when given; answers its exit status (-1 when it
// could not run or did not exit).
// RunProgramWithin does the same under a limit on the program's address space (POSIX only).
#pragma once

#include <string>
#include <vector>

#ifdef _WIN32
// clang-format off
#include <windows.h>
// clang-format on

#include "core/run/URunParams.h"
#include "core/text/UNativeName.h"
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#ifdef _WIN32
inline int RunProgram(const std::string& exe, const std::vector<std::string>& args,
                      const std::string& outPath, const std::string& errPath,
                      const std::string& inPath = {}) {
  std::string line = QuotedForCommandLine(exe);
  for (const std::string& arg : args) line += " " + QuotedForCommandLine(arg);
  std::wstring command = WideName(line);
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const auto create = [&inherit](const std::string& path) {
    return CreateFileW(WideName(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  const HANDLE out = create(outPath);
  const HANDLE err = create(errPath);
  const HANDLE in = inPath.empty()
                        ? INVALID_HANDLE_VALUE
                        : CreateFileW(WideName(inPath).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in != INVALID_HANDLE_VALUE ? in : GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  const bool started = CreateProcessW(WideName(exe).c_str(), command.data(), nullptr, nullptr, TRUE,
                                      0, nullptr, nullptr, &startup, &process);
  CloseHandle(out);
  CloseHandle(err);
  if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
  if (!started) return -1;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  const bool exited = GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return exited ? static_cast<int>(status) : -1;
}
#else
inline int RunProgram(const std::string& exe, const std::vector<std::string>& args,
                      const std::string& outPath, const std::string& errPath,
                      const std::string& inPath = {}) {
  std::vector<std::string> all{exe};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  if (!inPath.empty()) posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
  pid_t child = 0;
  const int failed = posix_spawn(&child, exe.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return -1;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The limit is set in the child between fork and exec, so that the test itself keeps its
// memory; the child does only what is safe there before it becomes the program.
inline int RunProgramWithin(rlim_t addressSpace, const std::string& exe,
                            const std::vector<std::string>& args, const std::string& outPath,
                            const std::string& errPath) {
  std::vector<std::string> all{exe};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    const rlimit limit{addressSpace, addressSpace};
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        setrlimit(RLIMIT_AS, &limit) != 0)
      _exit(127);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
#endif
