// File names as the operating system takes them. The program holds names as byte strings: UTF-8
// where they are valid UTF-8, else in the active code page (the editor's Latin-1 texts); on
// Windows each name is converted once, to the wide characters its file calls take.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view bytes);

// The path the file system calls of std::filesystem take for a name.
std::filesystem::path NativePath(std::string_view name);

// A path from std::filesystem as the program's bytes again.
std::string NameOfPath(const std::filesystem::path& path);

// fopen for a name (no NUL inside); null when it cannot be opened.
std::FILE* OpenNativeFile(std::string_view name, const char* mode);

#ifdef _WIN32
// The name in wide characters: decoded as UTF-8 when it is valid UTF-8, else in the active
// code page.
std::wstring WideName(std::string_view name);
// A wide name (from the system) as the program's bytes: UTF-8, which keeps every character.
std::string NameBytes(std::wstring_view wide);
#endif
