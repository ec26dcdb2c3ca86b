// The fake DOOM server as a program, for systems without a POSIX shell: records its arguments
// (as the C runtime parsed them) and its working directory in files in that directory.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(), n,
                      nullptr, nullptr);
  return bytes;
}

// Written aside, then renamed: a reader sees the record whole or not at all.
void Record(const char* name, const std::string& bytes) {
  const std::string aside = std::string(name) + ".tmp";
  std::FILE* file = std::fopen(aside.c_str(), "wb");
  if (!file) return;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  MoveFileExA(aside.c_str(), name, MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

int wmain(int argc, wchar_t** argv);
int wmain(int argc, wchar_t** argv) {
  std::string args;
  for (int i = 1; i < argc; ++i) args += Utf8(argv[i]) + '\0';
  Record("args", args);
  Record("cwd", Utf8(std::filesystem::current_path().wstring()) + "\n");
  Record("pid", std::to_string(GetCurrentProcessId()) + "\n");
  Record("ppid", "0\n");  // the parent is not asked for on Windows
  return 0;
}
