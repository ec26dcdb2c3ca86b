// Runs a check as an ordinary user. Permissions do not stop root, so when the tests run as
// root the check runs in a child process that has become user "nobody" first.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

// What the check answered, or a text saying why it could not run.
inline std::string AsOrdinaryUser(const std::function<std::string()>& check) {
  if (geteuid() != 0) return check();
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "<no pipe>";
  const pid_t child = fork();
  if (child < 0) return "<no child process>";
  if (child == 0) {
    close(pipeEnds[0]);
    const bool dropped = setgid(65534) == 0 && setuid(65534) == 0;
    const std::string answer = dropped ? check() : "<could not become an ordinary user>";
    const ssize_t written = write(pipeEnds[1], answer.data(), answer.size());
    _exit(written == static_cast<ssize_t>(answer.size()) ? 0 : 1);
  }
  close(pipeEnds[1]);
  std::string answer;
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0) answer.append(buffer, n);
  close(pipeEnds[0]);
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "<the check did not finish>";
  return answer;
}
