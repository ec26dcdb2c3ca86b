// ClassIni: the program's settings and their file "vsl.ini", beside the executable or in the
// user's configuration folder.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/text/UStrList.h"

// What Validate answers: the settings can be used; they cannot, and the user chose to correct
// them; they cannot, and the user gave up.
enum class TValidation { Usable, Correct, GiveUp };

class ClassIni {
 public:
  // Inline: the program's settings object is then made when the program is loaded, not by
  // code run at its start.
  ClassIni() = default;

  // Reads the settings file (ReadSettingsFile), then answers Validate.
  TValidation Load();
  // Rewrites the whole settings file from memory; false (after a message) when it failed,
  // in which case the old file is left as it was. A value holding a CR or LF cannot be stored
  // (the file has one setting a line) and fails the save the same way.
  bool Save();
  // Usable without a word. Otherwise asks the user whether to correct the settings or give up,
  // saying why they cannot be used.
  TValidation Validate();

  // Load without the check: adds what the file says to the fields, shows nothing. A file larger
  // than MaxSettingsSize counts as unreadable.
  void ReadSettingsFile();
  // True when DoomDir and ServExe are set and name an existing file, joined directly.
  bool IsUsable() const;
  // Why the settings cannot be used, for the user; empty when they can.
  std::string Problem() const;

  // The settings file: SettingsFolderFor(AppDir(), UserConfigDir()) + "vsl.ini", unless
  // another folder was set (tests, tools).
  std::string IniFile() const;
  void SetFolder(std::string folder);

  std::string DoomDir = "?";
  std::string ServExe = "?";
  std::string CfgPath = "?";
  ClassStrList AddArgs;
  ClassStrList AddPwads;

 private:
  std::string Folder;
  bool FolderSet = false;
};

// True when a value holds a CR or LF: the settings file has one setting a line and cannot
// store it, so Save refuses it.
bool HoldsLineBreak(std::string_view value);

// True when a value comes back unchanged from the settings file: it holds no line break
// (a line ends there) and no double quote (the value ends there).
bool FitsSettingsFile(std::string_view value);
// The same for an entry of the remembered lists, which are stored with their quotes escaped
// where they hold one: only a line break cannot be kept.
bool FitsSettingsList(std::string_view entry);

// The one settings object of the program, with every path setting "?" until it is loaded.
extern ClassIni GlobalIni;

// The folder of "vsl.ini". A portable copy keeps it beside the executable: there when the file
// exists there and may be written, or when that folder takes a new file and is not an installed
// program's (one whose menu entry stands in ../share/applications/). Otherwise it is the user's
// configuration folder, which Save creates when missing. Without a user folder the executable's
// folder is all there is.
std::string SettingsFolderFor(const std::string& appDir, const std::string& userDir);

// No settings file of the program comes near this; a larger one is no settings file.
inline constexpr size_t MaxSettingsSize = size_t{1} << 20;

// The unset value of a path setting or of a file name.
inline constexpr const char* Unset = "?";
