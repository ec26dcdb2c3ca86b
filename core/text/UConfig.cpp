// AppDir: asked of the operating system once per call; the folder part keeps its separator.
// UserConfigDir: read from the environment once per call.
#include "core/text/UConfig.h"

#include <cstdlib>

#include "core/text/UCustomString.h"
#include "core/text/UNativeName.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>

#include <climits>
#endif

std::string AppDir() {
#ifdef _WIN32
  // The wide call: the ANSI one turns characters outside the code page into look-alikes
  // ("Łukasz" into "Lukasz"), naming another folder.
  std::wstring wide(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, wide.data(), static_cast<DWORD>(wide.size()));
    if (n == 0) return {};
    if (n < wide.size()) {
      wide.resize(n);
      break;
    }
    wide.resize(wide.size() * 2);
  }
  const std::string path = NameBytes(wide);
#else
  std::string path(PATH_MAX, '\0');
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0) return {};
  path.resize(static_cast<size_t>(n));
#endif
  return FolderPart(path);
}

namespace {

// An environment variable's value; empty when it is not set.
std::string Environment(const char* name) {
#ifdef _WIN32
  const std::wstring wideName(name, name + std::char_traits<char>::length(name));
  const wchar_t* value = _wgetenv(wideName.c_str());
  return value ? NameBytes(value) : std::string();
#else
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
#endif
}

// The folder with exactly one separator after it, so that a file name can follow directly.
std::string WithOneSeparator(std::string folder, char separator) {
  while (!folder.empty() && IsPathSeparator(folder.back())) folder.pop_back();
  return folder + separator;
}

}  // namespace

std::string UserConfigDir() {
#ifdef _WIN32
  const std::string appData = Environment("APPDATA");
  if (appData.empty()) return {};
  return WithOneSeparator(appData, '\\') + "Vostrel\\";
#else
  // A relative XDG_CONFIG_HOME is invalid and must be ignored.
  const std::string xdg = Environment("XDG_CONFIG_HOME");
  if (!xdg.empty() && xdg.front() == '/') return WithOneSeparator(xdg, '/') + "vostrel/";
  const std::string home = Environment("HOME");
  if (home.empty()) return {};
  return WithOneSeparator(home, '/') + ".config/vostrel/";
#endif
}
