// The one conversion between the program's byte-string names and the system's file names.
#include "core/text/UNativeName.h"

#include <cstdint>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

bool IsValidUtf8(std::string_view bytes) {
  size_t i = 0;
  const size_t n = bytes.size();
  while (i < n) {
    // Eight bytes at a time while they are ASCII, as most of any text is.
    for (uint64_t word; n - i >= 8; i += 8) {
      // Copied rather than read through a cast pointer, since i need not be aligned for a 64-bit
      // load.
      std::memcpy(&word, bytes.data() + i, 8);
      // A top bit set in one of the eight bytes ends the skip with i unmoved; the steps below then
      // go byte by byte up to it.
      if (word & 0x8080808080808080) break;
    }
    // The skip can end exactly at n, where bytes[i] would be out of range.
    if (i == n) break;
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    int more = 0;
    char32_t cp = 0;
    char32_t least = 0;  // the smallest code point this length may carry (no overlong forms)
    if ((b & 0xE0) == 0xC0) {
      more = 1, cp = b & 0x1F, least = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      more = 2, cp = b & 0x0F, least = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      more = 3, cp = b & 0x07, least = 0x10000;
    } else {
      return false;
    }
    // Refuses a sequence cut off by the end before the loop reads its followers: with 2 bytes left
    // and more = 2, one is lacking.
    if (n - i <= static_cast<size_t>(more)) return false;
    for (int k = 1; k <= more; ++k) {
      const auto c = static_cast<unsigned char>(bytes[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // The bytes C0 80 decode to 0, below the least of 0x80 for two bytes, and so fail as overlong.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += static_cast<size_t>(more) + 1;
  }
  return true;
}

#ifdef _WIN32

std::wstring WideName(std::string_view name) {
  if (name.empty()) return {};
  const UINT codePage = IsValidUtf8(name) ? CP_UTF8 : CP_ACP;
  const int size = static_cast<int>(name.size());
  // This first call only measures. As the size is passed explicitly, n counts no terminating NUL
  // and the string gets exactly n characters.
  const int n = MultiByteToWideChar(codePage, 0, name.data(), size, nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, name.data(), size, wide.data(), n);
  return wide;
}

std::string NameBytes(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, bytes.data(), n, nullptr, nullptr);
  return bytes;
}

std::filesystem::path NativePath(std::string_view name) {
  return std::filesystem::path(WideName(name));
}

std::string NameOfPath(const std::filesystem::path& path) { return NameBytes(path.native()); }

std::FILE* OpenNativeFile(std::string_view name, const char* mode) {
  // Widened character by character, which suits the ASCII letters of an fopen mode.
  const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
  return _wfopen(WideName(name).c_str(), wideMode.c_str());
}

#else

std::filesystem::path NativePath(std::string_view name) {
  return std::filesystem::path(std::string(name));
}

std::string NameOfPath(const std::filesystem::path& path) { return path.native(); }

std::FILE* OpenNativeFile(std::string_view name, const char* mode) {
  // The copy supplies the terminating NUL that fopen needs and a string_view does not promise.
  return std::fopen(std::string(name).c_str(), mode);
}

#endif
