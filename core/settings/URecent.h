// The list of recently used configurations, newest first, and its file beside vsl.ini.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

inline constexpr size_t MaxRecentFiles = 8;

// The entries of a list file: one path a line, newest first. Empty lines, lines holding a
// control character, repeats and whatever follows the eighth entry are left out, so a damaged
// file gives a shorter list and never an unusable one.
std::vector<std::string> ParseRecentFiles(std::string_view bytes);
// The list file's text: each entry followed by CR LF.
std::string FormatRecentFiles(const std::vector<std::string>& files);

// The list with path in front (moved there when it was listed), at most eight entries.
std::vector<std::string> WithRecentFile(const std::vector<std::string>& files,
                                        std::string_view path);
// The list without path.
std::vector<std::string> WithoutRecentFile(const std::vector<std::string>& files,
                                           std::string_view path);

// The list file in the folder of the settings file iniFile.
std::string RecentFilesPath(std::string_view iniFile);
// The list in the file; empty when the file is missing, unreadable or far too large.
std::vector<std::string> LoadRecentFiles(std::string_view listFile);
// Writes the list file whole, making its folder when missing; false when that failed.
bool SaveRecentFiles(std::string_view listFile, const std::vector<std::string>& files);

// The path made absolute against the current folder, so that an entry still names its file
// after the program was started elsewhere; unchanged when that cannot be done.
std::string AbsoluteFilePath(std::string_view path);
