// Windows child processes: the pipes, the pseudo console loaded from kernel32 at run time, and
// the handles a child inherits (its own ends and nothing else).
#include "core/run/UWinChild.h"

#ifdef _WIN32

#include <windows.h>

#include <vector>

#include "core/run/UServerStart.h"
#include "core/text/UNativeName.h"

namespace {

using TCreatePseudoConsole = HRESULT(WINAPI*)(COORD, HANDLE, HANDLE, DWORD, void**);
using TClosePseudoConsole = void(WINAPI*)(void*);
constexpr DWORD_PTR AttributePseudoConsole = 0x00020016;
// Wide enough that a server's line is not broken in two, as a console breaks one at its edge.
constexpr SHORT ConsoleWidth = 1024;
constexpr SHORT ConsoleHeight = 40;

struct TPseudoConsoleApi {
  TCreatePseudoConsole Create = nullptr;
  TClosePseudoConsole Close = nullptr;
};

template <class T>
T Function(HMODULE module, const char* name) {
  // Through a function type without parameters, which every function type may be cast to.
  return reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

const TPseudoConsoleApi& Api() {
  static const TPseudoConsoleApi api = [] {
    TPseudoConsoleApi found;
    if (const HMODULE kernel = GetModuleHandleW(L"kernel32.dll")) {
      found.Create = Function<TCreatePseudoConsole>(kernel, "CreatePseudoConsole");
      found.Close = Function<TClosePseudoConsole>(kernel, "ClosePseudoConsole");
    }
    if (!found.Create || !found.Close) found = {};
    return found;
  }();
  return api;
}

void CloseHandleOf(void*& handle) {
  if (handle) CloseHandle(static_cast<HANDLE>(handle));
  handle = nullptr;
}

int StartResultOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return RunFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
      return RunPathNotFound;
    case ERROR_ACCESS_DENIED:
      return RunAccessDenied;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return RunOutOfMemory;
    case ERROR_BAD_EXE_FORMAT:
      return RunBadFormat;
    case ERROR_SHARING_VIOLATION:
      return RunSharingViolation;
    case ERROR_DLL_NOT_FOUND:
      return RunDllNotFound;
    default:
      return RunOtherFailure;
  }
}

// A process attribute list of one entry.
class TAttributes {
 public:
  TAttributes(DWORD_PTR attribute, void* value, size_t size) {
    SIZE_T listSize = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
    Bytes.resize(listSize);
    auto* list = Get();
    Made = InitializeProcThreadAttributeList(list, 1, 0, &listSize) &&
           UpdateProcThreadAttribute(list, 0, attribute, value, size, nullptr, nullptr);
  }
  ~TAttributes() {
    if (Made) DeleteProcThreadAttributeList(Get());
  }
  TAttributes(const TAttributes&) = delete;
  TAttributes& operator=(const TAttributes&) = delete;
  bool IsMade() const { return Made; }
  LPPROC_THREAD_ATTRIBUTE_LIST Get() {
    return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(Bytes.data());
  }

 private:
  std::vector<char> Bytes;
  bool Made = false;
};

int StartOnPipes(const TStartCommand& command, TWinChild& child) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE inRead = nullptr, inWrite = nullptr, outRead = nullptr, outWrite = nullptr;
  if (!CreatePipe(&inRead, &inWrite, &inherit, 0)) return RunOutOfResources;
  // A pipe of a megabyte, so that a server writing fast seldom waits for the reader.
  if (!CreatePipe(&outRead, &outWrite, &inherit, 1 << 20)) {
    CloseHandle(inRead);
    CloseHandle(inWrite);
    return RunOutOfResources;
  }
  // Only the child's ends are inherited.
  SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);

  // The child inherits its two pipe ends and nothing else of this program's handles (the
  // editor's or the shell's files stay theirs).
  HANDLE inherited[2] = {inRead, outWrite};
  TAttributes attributes(PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof inherited);
  STARTUPINFOEXW startupEx{};
  STARTUPINFOW& startup = startupEx.StartupInfo;
  startup.cb = attributes.IsMade() ? sizeof startupEx : sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inRead;
  startup.hStdOutput = outWrite;
  startup.hStdError = outWrite;
  if (attributes.IsMade()) startupEx.lpAttributeList = attributes.Get();
  const std::wstring file = WideName(command.File);
  std::wstring line = WideName(WindowsCommandLine(command.File, command.Params));
  const std::wstring dir = WideName(command.Dir);
  PROCESS_INFORMATION info{};
  const BOOL ok = CreateProcessW(file.c_str(), line.data(), nullptr, nullptr, TRUE,
                                 CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP |
                                     (attributes.IsMade() ? EXTENDED_STARTUPINFO_PRESENT : 0),
                                 nullptr, dir.empty() ? nullptr : dir.c_str(), &startup, &info);
  const DWORD error = ok ? 0 : GetLastError();
  CloseHandle(inRead);
  CloseHandle(outWrite);
  if (!ok) {
    CloseHandle(inWrite);
    CloseHandle(outRead);
    return StartResultOf(error);
  }
  CloseHandle(info.hThread);
  child.Process = info.hProcess;
  child.Input = inWrite;
  child.Output = outRead;
  child.Id = info.dwProcessId;
  return RunStarted;
}

// On a pseudo console; RunOutOfResources when none could be made (the caller then tries
// pipes), else the start's own result.
int StartOnConsole(const TStartCommand& command, TWinChild& child) {
  HANDLE inRead = nullptr, inWrite = nullptr, outRead = nullptr, outWrite = nullptr;
  if (!CreatePipe(&inRead, &inWrite, nullptr, 0)) return RunOutOfResources;
  if (!CreatePipe(&outRead, &outWrite, nullptr, 1 << 20)) {
    CloseHandle(inRead);
    CloseHandle(inWrite);
    return RunOutOfResources;
  }
  void* console = nullptr;
  const HRESULT made =
      Api().Create(COORD{ConsoleWidth, ConsoleHeight}, inRead, outWrite, 0, &console);
  // The console holds its own copies of its ends.
  CloseHandle(inRead);
  CloseHandle(outWrite);
  if (FAILED(made)) {
    CloseHandle(inWrite);
    CloseHandle(outRead);
    return RunOutOfResources;
  }
  TAttributes attributes(AttributePseudoConsole, console, sizeof console);
  if (!attributes.IsMade()) {
    Api().Close(console);
    CloseHandle(inWrite);
    CloseHandle(outRead);
    return RunOutOfResources;
  }
  // No standard handles given and none inherited: the child takes the pseudo console's.
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.lpAttributeList = attributes.Get();
  const std::wstring file = WideName(command.File);
  std::wstring line = WideName(WindowsCommandLine(command.File, command.Params));
  const std::wstring dir = WideName(command.Dir);
  PROCESS_INFORMATION info{};
  const BOOL ok = CreateProcessW(file.c_str(), line.data(), nullptr, nullptr, FALSE,
                                 EXTENDED_STARTUPINFO_PRESENT, nullptr,
                                 dir.empty() ? nullptr : dir.c_str(), &startup.StartupInfo, &info);
  if (!ok) {
    const DWORD error = GetLastError();
    Api().Close(console);
    CloseHandle(inWrite);
    CloseHandle(outRead);
    return StartResultOf(error);
  }
  CloseHandle(info.hThread);
  child.Process = info.hProcess;
  child.Input = inWrite;
  child.Output = outRead;
  child.Console = console;
  child.Id = info.dwProcessId;
  return RunStarted;
}

}  // namespace

bool PseudoConsoleOffered() {
  DWORD mode = 0;
  return Api().Create && GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode);
}

int StartWinChild(const TStartCommand& command, bool onConsole, TWinChild& child) {
  child = {};
  if (onConsole && PseudoConsoleOffered()) {
    const int result = StartOnConsole(command, child);
    if (result != RunOutOfResources) return result;
  }
  return StartOnPipes(command, child);
}

std::string_view LineEndOf(const TWinChild& child) { return child.Console ? "\r" : "\n"; }

void ClosePseudoConsoleOf(TWinChild& child) {
  if (child.Console) Api().Close(child.Console);
  child.Console = nullptr;
}

void CloseWinChild(TWinChild& child) {
  ClosePseudoConsoleOf(child);
  CloseHandleOf(child.Process);
  CloseHandleOf(child.Input);
  CloseHandleOf(child.Output);
  child.Id = 0;
}

#endif
