// The host of a watched server on Windows: its start, the two directions of its console on
// threads of their own (every read on Windows pipes blocks), and the hand-over to the log.
#include "core/run/UServerHost.h"

#ifdef _WIN32
#include <windows.h>

#include <memory>
#include <mutex>
#include <thread>

#include "core/run/UConsoleLog.h"
#include "core/run/UEchoFilter.h"
#include "core/run/UHostProtocol.h"
#include "core/run/UServerProcess.h"
#include "core/run/UServerStart.h"
#include "core/run/UTerminalText.h"
#include "core/run/UWinChild.h"

namespace {

bool WriteAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written == 0)
      return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// Where the console goes: to the starter while it reads, else into the log. Shared by the
// host's threads (and kept alive by each of them: one may still be blocked at the end).
class THostOutput {
 public:
  THostOutput(HANDLE output, std::string log) : Output(output), LogPath(std::move(log)) {}

  // A line typed to a console that echoes it, before it goes to the server.
  void Sent(std::string_view line) {
    std::lock_guard<std::mutex> lock(Lock);
    Echoes.Sent(line);
  }
  void Deliver(std::string_view text) {
    std::lock_guard<std::mutex> lock(Lock);
    Put(Echoes.Pass(text));
  }
  // The starter has gone, or let the server go: the log takes over.
  void StarterGone() {
    std::lock_guard<std::mutex> lock(Lock);
    LetGo();
  }
  // The server's end: in the log once nobody else writes it; the starter learns it itself.
  void Ended(std::string_view endLine) {
    std::lock_guard<std::mutex> lock(Lock);
    Put(Echoes.Rest());
    if (Output) {
      CloseHandle(Output);
      Output = nullptr;
    } else {
      Log.Write(ConsoleNote(endLine, AtLineStart));
    }
  }

 private:
  void Put(std::string_view bytes) {
    if (bytes.empty()) return;
    AtLineStart = bytes.back() == '\n';
    if (Output && WriteAll(Output, bytes)) return;
    LetGo();
    Log.Write(bytes);
  }
  void LetGo() {
    if (!Output) return;
    CloseHandle(Output);  // the starter reads to its end: nothing it was sent is lost
    Output = nullptr;
    if (!LogPath.empty()) Log.Open(LogPath);
  }

  std::mutex Lock;
  HANDLE Output;
  std::string LogPath;
  TConsoleLog Log;
  TEchoFilter Echoes;
  bool AtLineStart = true;
};

// The typed lines from the starter, each to the server; at their end the starter has gone. A
// console echoes each (the window shows it already): its echo is taken out again.
void PassCommands(HANDLE commands, HANDLE input, bool onConsole, std::string lineEnd,
                  std::shared_ptr<THostOutput> output) {
  std::string pending;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(commands, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    pending.append(buffer, got);
    for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (onConsole) output->Sent(line);
      WriteAll(input, line + lineEnd);
    }
  }
  output->StarterGone();
}

}  // namespace

int HostServer(intptr_t commands, intptr_t output, const std::string& log,
               const TStartCommand& command) {
  const HANDLE out = reinterpret_cast<HANDLE>(output);
  // The starter's pipes are this host's alone: the console made for the server inherits
  // every inheritable handle, and would hold them open.
  SetHandleInformation(out, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(reinterpret_cast<HANDLE>(commands), HANDLE_FLAG_INHERIT, 0);
  TWinChild child;
  const int result = StartWinChild(command, true, child);
  THostHeader header;
  header.Result = result;
  header.Id = child.Id;
  header.Server = reinterpret_cast<intptr_t>(child.Process);
  header.Kind = child.Console ? TConsoleKind::PseudoConsole : TConsoleKind::Pipes;
  WriteAll(out, HostHeaderLine(header));
  if (!IsStarted(result)) {
    CloseHandle(out);
    return -1;
  }
  auto sink = std::make_shared<THostOutput>(out, log);
  std::thread(PassCommands, reinterpret_cast<HANDLE>(commands), static_cast<HANDLE>(child.Input),
              child.Console != nullptr, std::string(LineEndOf(child)), sink)
      .detach();
  // The server's output, made plain when a console painted it.
  const HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const HANDLE serverOutput = static_cast<HANDLE>(child.Output);
  const bool onConsole = child.Console != nullptr;
  std::thread reader([serverOutput, onConsole, sink, done] {
    TTerminalText text;
    std::string buffer(65536, '\0');
    DWORD got = 0;
    while (
        ReadFile(serverOutput, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) &&
        got > 0) {
      const std::string_view bytes(buffer.data(), got);
      sink->Deliver(onConsole ? text.Plain(bytes) : std::string(bytes));
    }
    SetEvent(done);
  });

  WaitForSingleObject(static_cast<HANDLE>(child.Process), INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(static_cast<HANDLE>(child.Process), &code);
  // The console's last lines come once it is closed; a child of the server that holds the
  // pipes open is not waited for long.
  ClosePseudoConsoleOf(child);
  if (WaitForSingleObject(done, 3000) == WAIT_OBJECT_0)
    reader.join();
  else
    reader.detach();
  sink->Ended(EndMessage(TProcessEnd{false, static_cast<int>(code)}));
  return static_cast<int>(code);
}

#else

int HostServer(intptr_t, intptr_t, const std::string&, const TStartCommand&) { return -1; }

#endif
