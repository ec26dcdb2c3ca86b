// Reading, writing and checking "vsl.ini": one setting a line, key, space, quoted value; and
// where the file lives.
#include "core/settings/UIni.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "core/text/UConfig.h"
#include "core/text/UConst.h"
#include "core/text/UCustomString.h"
#include "core/text/UIgnore.h"
#include "core/text/ULetterCase.h"
#include "core/text/UNativeName.h"
#include "core/text/UParse.h"
#include "core/text/UTxtFile.h"
#include "core/text/UUser.h"

ClassIni GlobalIni;

namespace {

constexpr uint8_t IniSlot = 0;

std::string SettingLine(std::string_view key, std::string_view value) {
  std::string line(key);
  line.append(" \"").append(value).append("\"");
  return line;
}

// A list entry with a double quote goes under the key with "q" added, its quotes and
// backslashes escaped: a plain value would end at the quote, and versions that know only the
// plain key skip the line instead of reading a cut entry.
std::string ListLine(std::string_view key, std::string_view entry) {
  if (entry.find('"') == std::string_view::npos) return SettingLine(key, entry);
  std::string escaped;
  for (const char c : entry) {
    if (c == '"' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return SettingLine(std::string(key) + "q", escaped);
}

// The value of an escaped entry's line: from the opening quote to the first quote not escaped.
std::string EscapedValue(std::string_view line) {
  size_t i = line.find('"');
  std::string value;
  if (i == std::string_view::npos) return value;
  for (++i; i < line.size() && line[i] != '"'; ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    value += line[i];
  }
  return value;
}

// Oldest entry first, as the file listed them.
bool WriteList(std::string_view key, const ClassStrList& list) {
  for (int32_t i = list.Count(); i >= 1; --i)
    if (!WriteLine(IniSlot, ListLine(key, list.Get(i)))) return false;
  return true;
}

bool ListStorable(const ClassStrList& list) {
  for (int32_t i = 1; i <= list.Count(); ++i)
    if (HoldsLineBreak(list.Get(i))) return false;
  return true;
}

}  // namespace

namespace {

// An installed program: the install put its menu entry into the share/ folder beside bin/.
// Root may write an installed program's folder, but settings do not belong there either.
bool IsInstalled(const std::string& appDir) {
#ifdef _WIN32
  (void)appDir;
  return false;
#else
  std::error_code ec;
  const std::filesystem::path entry = std::filesystem::path(appDir) / ".." / "share" /
                                      "applications" / std::string(Const::DesktopEntryName);
  return std::filesystem::is_regular_file(entry, ec);
#endif
}

}  // namespace

std::string SettingsFolderFor(const std::string& appDir, const std::string& userDir) {
  if (MayWriteFile(appDir + std::string(Const::IniFileName))) return appDir;
  const bool portable = !IsInstalled(appDir) && FolderTakesNewFiles(appDir);
  return portable || userDir.empty() ? appDir : userDir;
}

std::string ClassIni::IniFile() const {
  return (FolderSet ? Folder : SettingsFolderFor(AppDir(), UserConfigDir())) +
         std::string(Const::IniFileName);
}

void ClassIni::SetFolder(std::string folder) {
  Folder = std::move(folder);
  FolderSet = true;
}

namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

#ifdef _WIN32
constexpr char NativeSeparator = '\\';
#else
constexpr char NativeSeparator = '/';
#endif

// A control character in a path or an argument would reach the file names, the routing's
// headers and the server's command line.
bool HoldsControlCharacter(std::string_view value) {
  return std::any_of(value.begin(), value.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

}  // namespace

void ClassIni::ReadSettingsFile() {
  const std::string file = IniFile();
  std::string refused;  // the numbers of the lines left out
  if (OpenRead(IniSlot, file, MaxSettingsSize)) {
    std::string line;
    for (int number = 1; ReadLine(IniSlot, line); ++number) {
      // Editors that save UTF-8 put a byte order mark in front, which the server skips too.
      std::string_view text = line;
      if (text.starts_with(Utf8Bom)) text.remove_prefix(Utf8Bom.size());
      const std::string key = UpperAZ(CommandView(text));
      const bool escaped = key == "ADDARGQ" || key == "ADDPWADQ";
      const bool known = escaped || key == "DOOMDIR" || key == "SERVEXE" || key == "CFGPATH" ||
                         key == "ADDARG" || key == "ADDPWAD";
      if (!known) continue;
      const std::string value = escaped ? EscapedValue(text) : ArgumentOf(text);
      if (HoldsControlCharacter(value)) {
        refused.append(refused.empty() ? "" : ", ").append(std::to_string(number));
        continue;
      }
      if (key == "DOOMDIR")
        DoomDir = value;
      else if (key == "SERVEXE")
        ServExe = value;
      else if (key == "CFGPATH")
        CfgPath = value;
      else if (key == "ADDARG" || key == "ADDARGQ")
        AddArgs.Add(value);
      else
        AddPwads.Add(value);
    }
  } else if (ReadFileBytes(file, MaxSettingsSize).Status == TReadStatus::TooLarge) {
    User().ShowMessage(file + std::string(Const::MsgIniTooLarge));
  }
  const bool closed = CloseSlot(IniSlot);
  Ignore(closed);
  // Files are named by the folder and the name joined directly.
  if (DoomDir != Unset && !DoomDir.empty() && !IsPathSeparator(DoomDir.back()))
    DoomDir += NativeSeparator;
  if (!refused.empty())
    User().ShowMessage(file + std::string(Const::MsgIniControlCharacter) + refused);
}

TValidation ClassIni::Load() {
  ReadSettingsFile();
  return Validate();
}

bool ClassIni::Save() {
  const std::string file = IniFile();
  if (!FolderSet) {
    // The user's configuration folder may not exist yet; a failure shows when writing.
    std::error_code ec;
    std::filesystem::create_directories(NativePath(file).parent_path(), ec);
  }
  // A line break in a value would end its line early, and the rest would be read back as
  // settings of its own.
  const bool storable = !HoldsLineBreak(DoomDir) && !HoldsLineBreak(ServExe) &&
                        !HoldsLineBreak(CfgPath) && ListStorable(AddArgs) && ListStorable(AddPwads);
  bool ok = storable && OpenWrite(IniSlot, file) &&
            WriteLine(IniSlot, SettingLine("doomdir", DoomDir)) &&
            WriteLine(IniSlot, SettingLine("servexe", ServExe)) &&
            (CfgPath == Unset || WriteLine(IniSlot, SettingLine("cfgpath", CfgPath))) &&
            WriteList("addarg", AddArgs) && WriteList("addpwad", AddPwads) && CloseSlot(IniSlot);
  if (!ok) {
    AbandonSlot(IniSlot);
    User().ShowMessage(Const::MsgCouldNotWriteIni);
  }
  return ok;
}

bool HoldsLineBreak(std::string_view value) {
  return value.find_first_of("\r\n") != std::string_view::npos;
}

bool FitsSettingsFile(std::string_view value) {
  return value.find_first_of("\r\n\"") == std::string_view::npos;
}

bool FitsSettingsList(std::string_view entry) { return !HoldsLineBreak(entry); }

bool ClassIni::IsUsable() const {
  if (DoomDir == Unset || ServExe == Unset) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(NativePath(DoomDir + ServExe), ec);
}

std::string ClassIni::Problem() const {
  if (IsUsable()) return {};
  if (DoomDir == Unset || ServExe == Unset) return std::string(Const::MsgPrefsNoServer);
  return std::string(Const::MsgPrefsServerMissing) + DoomDir + ServExe;
}

TValidation ClassIni::Validate() {
  if (IsUsable()) return TValidation::Usable;
  const std::string text =
      std::string(Const::MsgPrefsWrong) + Problem() + std::string(Const::MsgPrefsCorrect);
  const TModalResult answer = User().MessageDlg(text, TMsgDlgType::Error, mbOK | mbCancel);
  return answer == TModalResult::Ok ? TValidation::Correct : TValidation::GiveUp;
}
