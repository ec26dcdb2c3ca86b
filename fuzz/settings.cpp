// The settings reader and writer: whatever a vsl.ini holds, what is read from it saves without
// a fault, and the saved file reads back the same, without a word, and saves to the same bytes.
// The same holds for the editor's state file.
#include <string>
#include <vector>

#include "core/settings/UIni.h"
#include "core/settings/UState.h"
#include "fuzz/FuzzSupport.h"

namespace {

const TTempDir& Folder() {
  static const TTempDir dir = MakeFuzzDir();
  return dir;
}

std::vector<std::string> Entries(const ClassStrList& list) {
  std::vector<std::string> entries;
  for (int32_t i = 1; i <= list.Count(); ++i) entries.push_back(list.Get(i));
  return entries;
}

bool SameSettings(const ClassIni& a, const ClassIni& b) {
  return a.DoomDir == b.DoomDir && a.ServExe == b.ServExe && a.CfgPath == b.CfgPath &&
         Entries(a.AddArgs) == Entries(b.AddArgs) && Entries(a.AddPwads) == Entries(b.AddPwads);
}

ClassIni ReadIni() {
  ClassIni ini;
  ini.SetFolder(Folder().Dir());
  ini.ReadSettingsFile();
  return ini;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TSilentUser user;
  TUser* previous = SetUser(&user);
  Folder().Write("vsl.ini", InputOf(data, size));
  ClassIni read = ReadIni();
  // Values with control characters are left out with one message.
  const int readMessages = user.Messages;
  FuzzCheck(readMessages <= 1, "reading tells the user at most once");
  FuzzCheck(read.Save(), "what was read can be saved");
  const std::string saved = TTempDir::Read(Folder().Path("vsl.ini"));
  ClassIni again = ReadIni();
  FuzzCheck(user.Messages == readMessages, "a saved file reads back without a word");
  FuzzCheck(SameSettings(read, again), "a saved settings file reads back the same");
  FuzzCheck(again.Save(), "the settings read back can be saved");
  FuzzCheck(TTempDir::Read(Folder().Path("vsl.ini")) == saved, "saving again gives the same file");

  // A value with a line break is refused, and the file stays as it was.
  again.DoomDir += '\n';
  FuzzCheck(!again.Save(), "a line break cannot be stored");
  FuzzCheck(TTempDir::Read(Folder().Path("vsl.ini")) == saved, "a refused save keeps the file");
  FuzzCheck(user.Messages == readMessages + 1, "only the refused save told the user");
  SetUser(previous);

  const TState state = ParseState(InputOf(data, size));
  const std::string text = FormatState(state);
  FuzzCheck(ParseState(text) == state, "a state file's text reads back the same");
  FuzzCheck(FormatState(ParseState(text)) == text, "and formats to the same text");
  return 0;
}
