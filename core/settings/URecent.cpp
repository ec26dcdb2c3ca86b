// The recently used configurations: list rules and the list file.
#include "core/settings/URecent.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "core/text/UConst.h"
#include "core/text/UCustomString.h"
#include "core/text/ULineReader.h"
#include "core/text/UNativeName.h"
#include "core/text/UTxtFile.h"

namespace {

// Eight paths of any sensible length fit many times over; a larger file is no list of ours.
constexpr size_t MaxListFileSize = size_t{64} << 10;

// The cast matters because plain char may be signed: a UTF-8 byte such as 0xC3 would then be
// negative, count as below 0x20 and drop the paths holding it. A tab counts as a control character
// here.
bool HoldsControlCharacter(std::string_view line) {
  return std::any_of(line.begin(), line.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

}  // namespace

std::vector<std::string> ParseRecentFiles(std::string_view bytes) {
  std::vector<std::string> files;
  TLineReader reader(bytes, TLineReader::TRules::EditorRules);
  // The size test comes before Next, so no line is read once the list is full. Skipped lines do
  // not count towards the limit.
  for (std::string_view line; files.size() < MaxRecentFiles && reader.Next(line);) {
    if (line.empty() || HoldsControlCharacter(line)) continue;
    // The comparison is byte for byte, so two spellings that differ in case are two entries. Of
    // equal lines the first, which is the newest, stays.
    if (std::find(files.begin(), files.end(), line) == files.end()) files.emplace_back(line);
  }
  return files;
}

std::string FormatRecentFiles(const std::vector<std::string>& files) {
  std::string text;
  for (const std::string& file : files) text.append(file).append("\r\n");
  return text;
}

std::vector<std::string> WithRecentFile(const std::vector<std::string>& files,
                                        std::string_view path) {
  // The path goes in before any old entry, so it survives the limit: with eight other paths
  // listed, the last one falls off. For A, B, C and the path C the result is C, A, B.
  std::vector<std::string> result{std::string(path)};
  for (const std::string& file : files)
    if (file != path && result.size() < MaxRecentFiles) result.push_back(file);
  return result;
}

std::vector<std::string> WithoutRecentFile(const std::vector<std::string>& files,
                                           std::string_view path) {
  std::vector<std::string> result;
  for (const std::string& file : files)
    if (file != path) result.push_back(file);
  return result;
}

std::string RecentFilesPath(std::string_view iniFile) {
  return FolderPart(iniFile) + std::string(Const::RecentFileName);
}

std::vector<std::string> LoadRecentFiles(std::string_view listFile) {
  const std::optional<std::string> bytes = ReadRegularFile(listFile, MaxListFileSize);
  return bytes ? ParseRecentFiles(*bytes) : std::vector<std::string>{};
}

bool SaveRecentFiles(std::string_view listFile, const std::vector<std::string>& files) {
  const std::string folder = FolderPart(listFile);
  if (!folder.empty()) {
    std::error_code ec;  // a folder that cannot be made shows as a failed write
    std::filesystem::create_directories(NativePath(folder), ec);
  }
  return WriteWholeFile(listFile, FormatRecentFiles(files));
}

std::string AbsoluteFilePath(std::string_view path) {
  std::error_code ec;
  // Neither step needs the file to exist. The normal form is worked out from the text alone,
  // without following links: "cfg/../a.cfg" in /srv becomes /srv/a.cfg.
  const std::filesystem::path absolute = std::filesystem::absolute(NativePath(path), ec);
  return ec ? std::string(path) : NameOfPath(absolute.lexically_normal());
}
