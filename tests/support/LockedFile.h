// Windows: holds a file open without sharing it, as another program (an editor, a virus
// scanner) may, for the lifetime of the object.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <string>

#include "core/text/UNativeName.h"

class TLockedFile {
 public:
  explicit TLockedFile(const std::string& path)
      : Handle(CreateFileW(WideName(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~TLockedFile() {
    if (Active()) CloseHandle(Handle);
  }
  TLockedFile(const TLockedFile&) = delete;
  TLockedFile& operator=(const TLockedFile&) = delete;

  bool Active() const { return Handle != INVALID_HANDLE_VALUE; }

 private:
  HANDLE Handle;
};
#endif
