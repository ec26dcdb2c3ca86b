// The settings file: reading, writing, and the check that the server executable exists.
#include "core/settings/UIni.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "core/text/UConfig.h"
#include "core/text/UConst.h"
#include "support/FakeUser.h"
#include "support/TempDir.h"

#ifdef _WIN32
#include "support/LockedFile.h"
#else
#include <unistd.h>

#include "support/AsOrdinaryUser.h"
#include "support/FileSizeLimit.h"
#endif

namespace fs = std::filesystem;

namespace {

// Runs ClassIni against real files in temporary folders and compares both the exact bytes saved
// and the values read back. The fixture's tests share one folder for vsl.ini, one fake user that
// supplies answers and records messages, and one ClassIni already pointed at that folder. Where a
// test needs the next start of the program, it makes a second ClassIni in the same folder, whose
// values can then come only from the file. The SettingsFolder tests do without the fixture: they
// arrange folders and rights first, then ask where the file goes or save into it.
class UIniTest : public ::testing::Test {
 protected:
  // Without a folder set, ClassIni picks one itself, as the last test does on purpose, and the
  // tests would touch settings outside the temporary folder.
  UIniTest() { Ini.SetFolder(Dir.Dir()); }
  std::string WriteIni(std::string_view bytes) { return Dir.Write("vsl.ini", bytes); }
  std::string SavedIni() { return TTempDir::Read(Dir.Path("vsl.ini")); }

  TTempDir Dir;
  // Never handed to a ClassIni, yet it records what every instance in a test shows, so message
  // counts below add up over all the instances.
  TFakeUser User;
  ClassIni Ini;
};

// Load validates too: it uses up the first answer, Ok, which gives Correct, and the explicit
// Validate uses up Cancel, which gives GiveUp. That is why two messages are expected.
TEST_F(UIniTest, FirstStartWithoutFileAsksToCorrectOrGiveUp) {
  User.Answers = {TModalResult::Ok, TModalResult::Cancel};
  EXPECT_EQ(Ini.Load(), TValidation::Correct);
  EXPECT_EQ(Ini.Validate(), TValidation::GiveUp);
  ASSERT_EQ(User.Shown.size(), 2u);
  EXPECT_EQ(User.Shown[0].Text,
            "Preferences are wrong!\rNo server program is chosen yet.\rCorrect them!");
  EXPECT_EQ(User.Shown[0].Type, TMsgDlgType::Error);
  EXPECT_EQ(User.Shown[0].Buttons, unsigned(mbOK | mbCancel));
  // "?" is the value of a setting that was never given; a start without a file leaves it in place
  // and creates no file either.
  EXPECT_EQ(Ini.DoomDir, "?");
  EXPECT_EQ(Ini.ServExe, "?");
  EXPECT_EQ(Ini.CfgPath, "?");
  EXPECT_EQ(Ini.AddArgs.Count(), 0);
  EXPECT_FALSE(fs::exists(Dir.Path("vsl.ini")));
}

// The text holds a case for each reading rule: a repeated key takes its last value, a backslash
// before the closing quote is an ordinary character, a value without quotes runs to the line's end
// with its spaces, and anything after the closing quote is dropped.
TEST_F(UIniTest, ReadsKeysInAnyCaseAndSkipsEverythingElse) {
  WriteIni(
      "DoomDir \"first\"\r\n"
      "  DOOMDIR \"C:\\Games\\DOOM\\\"\r\n"
      "servEXE \"server.exe\"\r\n"
      "\r\n"
      "// doomdir \"comment\"\r\n"
      "unknown \"x\"\r\n"
      "cfgpath trailing spaces  \r\n"
      "addarg \"A\"\r\n"
      "addarg \"B\"\r\n"
      "addarg \"\"\r\n"
      "addpwad \"extra.wad\"\r\n"
      "addarg \"C\" ignored\r\n");
  Ini.ReadSettingsFile();
  EXPECT_EQ(Ini.DoomDir, "C:\\Games\\DOOM\\");
  EXPECT_EQ(Ini.ServExe, "server.exe");
  EXPECT_EQ(Ini.CfgPath, "trailing spaces  ");
  // Entries count from 1 with the newest first: A, B, the empty one and C were added in that
  // order, so Get(1) is C and Get(4) is A. An empty entry counts like any other.
  ASSERT_EQ(Ini.AddArgs.Count(), 4);
  EXPECT_EQ(Ini.AddArgs.Get(1), "C");
  EXPECT_EQ(Ini.AddArgs.Get(2), "");
  EXPECT_EQ(Ini.AddArgs.Get(4), "A");
  EXPECT_EQ(Ini.AddPwads.Count(), 1);
  EXPECT_TRUE(User.Shown.empty());
}

TEST_F(UIniTest, AFileWithBareLineFeedsKeepsEverySetting) {
  WriteIni(
      "doomdir \"/srv/doom/\"\nservexe \"zserv\"\ncfgpath \"/srv/cfg/\"\naddarg \"-port 1\"\n");
  Ini.ReadSettingsFile();
  EXPECT_EQ(Ini.DoomDir, "/srv/doom/");
  EXPECT_EQ(Ini.ServExe, "zserv");
  EXPECT_EQ(Ini.CfgPath, "/srv/cfg/");
  EXPECT_EQ(Ini.AddArgs.Get(1), "-port 1");
}

// Lists are written oldest first although Get counts from the newest. Reading adds the lines in
// file order, so the order survives a round trip; written newest first, a list would turn round at
// each save and load.
TEST_F(UIniTest, SaveWritesTheLinesInOrderAndLoadGivesThemBack) {
  Ini.DoomDir = "C:\\Games\\DOOM\\";
  Ini.ServExe = "server.exe";
  Ini.CfgPath = "C:\\Games\\DOOM\\cfg\\";
  Ini.AddArgs.Add("-alpha 1");
  Ini.AddArgs.Add("+beta 2");
  Ini.AddPwads.Add(" extra.wad ");
  ASSERT_TRUE(Ini.Save());
  EXPECT_EQ(SavedIni(),
            "doomdir \"C:\\Games\\DOOM\\\"\r\n"
            "servexe \"server.exe\"\r\n"
            "cfgpath \"C:\\Games\\DOOM\\cfg\\\"\r\n"
            "addarg \"-alpha 1\"\r\n"
            "addarg \"+beta 2\"\r\n"
            "addpwad \" extra.wad \"\r\n");

  ClassIni again;
  again.SetFolder(Dir.Dir());
  again.ReadSettingsFile();
  EXPECT_EQ(again.CfgPath, Ini.CfgPath);
  EXPECT_EQ(again.AddArgs.Get(2), "-alpha 1");
  EXPECT_EQ(again.AddArgs.Get(1), "+beta 2");
  EXPECT_EQ(again.AddPwads.Get(1), " extra.wad ");
}

// What FitsSettingsFile accepts is exactly what a save and a load give back unchanged as a
// setting; a list entry comes back unless it holds a line break, its quotes escaped under a key
// of its own that older versions skip.
TEST_F(UIniTest, AValueFitsTheFileWhenItComesBackUnchanged) {
  struct Case {
    std::string value;
    bool fits;
  };
  // The values with a quote do not fit as a plain setting, but still have to come back from a
  // list; those with a line break fit neither.
  const std::vector<Case> cases = {
      {"-port 10666", true},  {"", true},
      {" spaced ", true},     {"C:\\wads\\a.wad", true},
      {"it's", true},         {"Caf\xC3\xA9", true},
      {"a\"b", false},        {"+sv_hostname \"My Server\"", false},
      {"line\nbreak", false}, {"line\rbreak", false},
      {"\r\n", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitsSettingsFile(c.value), c.fits) << c.value;
    EXPECT_EQ(FitsSettingsList(c.value), c.value.find_first_of("\r\n") == std::string::npos);
    ClassIni ini;
    ini.SetFolder(Dir.Dir());
    ini.AddArgs.Add(c.value);
    // A second entry behind the value shows that the value's line ends where it should and does
    // not disturb the next one. Being newer, it is Get(1), and the value under test is Get(2).
    ini.AddArgs.Add("after");
    // A line break is refused by the save itself.
    const bool lineBreak = c.value.find_first_of("\r\n") != std::string::npos;
    // The cases share one folder, so after a refused save vsl.ini still holds an earlier case's
    // lines; reading it back would prove nothing, hence the continue below.
    ASSERT_EQ(ini.Save(), !lineBreak) << c.value;
    if (lineBreak) continue;
    ClassIni again;
    again.SetFolder(Dir.Dir());
    again.ReadSettingsFile();
    const bool back = again.AddArgs.Count() == 2 && again.AddArgs.Get(2) == c.value &&
                      again.AddArgs.Get(1) == "after";
    EXPECT_TRUE(back) << c.value;
  }
}

// Only the entry that needs it goes under the key ending in q, with both quotes and backslashes
// escaped: "C:\x" becomes \"C:\\x\". Under the plain key a backslash stays single, so the two keys
// must be read by different rules. Entries keep their order within the list, whichever key they
// use.
TEST_F(UIniTest, AnEntryWithAQuoteIsStoredEscapedUnderItsOwnKey) {
  Ini.AddPwads.Add("my \"best\".wad");
  Ini.AddArgs.Add("+set hostname \"C:\\x\"");
  Ini.AddArgs.Add("-port 10666");
  ASSERT_TRUE(Ini.Save());
  EXPECT_EQ(SavedIni(),
            "doomdir \"?\"\r\nservexe \"?\"\r\naddargq \"+set hostname \\\"C:\\\\x\\\"\"\r\n"
            "addarg \"-port 10666\"\r\naddpwadq \"my \\\"best\\\".wad\"\r\n");
}

// The program folder and the executable are written even when unset, as "?", while an unset
// cfgpath and empty lists leave no line at all.
TEST_F(UIniTest, AnUnsetFolderAndEmptyListsGiveExactlyTwoLines) {
  ASSERT_TRUE(Ini.Save());
  EXPECT_EQ(SavedIni(), "doomdir \"?\"\r\nservexe \"?\"\r\n");
  EXPECT_TRUE(User.Shown.empty());
}

TEST_F(UIniTest, ValidateNeedsAFileAtTheDirectJoin) {
  Dir.Write("zserv", "#!/bin/sh\n");
  fs::create_directory(Dir.Path("sub"));
  struct TCase {
    std::string DoomDir, ServExe;
    TValidation Result;
  };
  // Dir.Dir() ends in a separator and Dir.Root does not, so the second case looks for a name such
  // as "/tmp/abczserv" rather than "/tmp/abc/zserv".
  const TCase cases[] = {
      {Dir.Dir(), "zserv", TValidation::Usable},
      // No trailing separator: joined directly, not found.
      {Dir.Root.string(), "zserv", TValidation::Correct},
      {Dir.Dir(), "sub", TValidation::Correct},  // a folder does not count
      {"?", "zserv", TValidation::Correct},
      {Dir.Dir(), "?", TValidation::Correct},
  };
  for (const TCase& c : cases) {
    // The fake user lives through the whole loop: messages are cleared so that each case counts
    // its own, and one Ok is supplied so that a wrong setting gives Correct rather than GiveUp.
    User.Shown.clear();
    User.Answers = {TModalResult::Ok};
    Ini.DoomDir = c.DoomDir;
    Ini.ServExe = c.ServExe;
    EXPECT_EQ(Ini.Validate(), c.Result) << c.DoomDir << c.ServExe;
    EXPECT_EQ(User.Shown.size(), c.Result == TValidation::Usable ? 0u : 1u);
  }
}

TEST_F(UIniTest, AFailedSaveTellsTheUserAndKeepsTheOldFile) {
  WriteIni("doomdir \"old\"\r\n");
  // Far more than the 64 bytes the size limit below lets through, so the write itself has to fail.
  Ini.DoomDir = std::string(100000, 'd');
  // Declared outside the block so that the lock or the size limit has ended before the checks read
  // the file again.
  bool saved;
  {
#ifdef _WIN32
    TLockedFile held(Dir.Path("vsl.ini"));  // another program holds the file
    ASSERT_TRUE(held.Active());
#else
    TFileSizeLimit full(64);  // a full disk
    ASSERT_TRUE(full.Active);
#endif
    saved = Ini.Save();
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(User.Texts(), std::vector<std::string>{"Could not write vsl.ini!"});
  EXPECT_EQ(SavedIni(), "doomdir \"old\"\r\n");
  // One entry in the folder means that the failed save left no temporary file beside vsl.ini.
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir.Root), fs::directory_iterator()), 1);
}

TEST_F(UIniTest, SaveFailsInAFolderThatCannotTakeAFileAndOnAFullDevice) {
  ClassIni nowhere;
#ifdef _WIN32
  nowhere.SetFolder(Dir.Path("gone\\"));
  EXPECT_FALSE(nowhere.Save());
  EXPECT_EQ(User.Texts(), std::vector<std::string>{"Could not write vsl.ini!"});
  GTEST_SKIP() << "Windows has no device that is always full";
#else
  // /proc takes no new files even from root, so this fails whichever user runs the tests.
  nowhere.SetFolder("/proc/");
  EXPECT_FALSE(nowhere.Save());
#endif

  // Opening /dev/full succeeds and writing to it reports a full disk, so the error comes only once
  // bytes are written or flushed.
  fs::create_symlink("/dev/full", Dir.Path("vsl.ini"));
  EXPECT_FALSE(Ini.Save());
  // The save must write through the link and not put a regular file in the device's place, which
  // root would be allowed to do.
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_EQ(User.Texts(),
            (std::vector<std::string>{"Could not write vsl.ini!", "Could not write vsl.ini!"}));
}

#ifndef _WIN32
// An ordinary open of a FIFO for writing waits until a reader comes, so a save that opened it that
// way would hang here instead of failing. It is tried through a link and directly, as the two may
// take different ways through a save.
TEST_F(UIniTest, SavingOntoAFifoWithoutAReaderFailsAtOnce) {
  ASSERT_EQ(mkfifo(Dir.Path("fifo").c_str(), 0600), 0);
  fs::create_symlink(Dir.Path("fifo"), Dir.Path("vsl.ini"));
  ClassIni direct;
  direct.SetFolder(Dir.Dir() + "direct/");
  fs::create_directory(Dir.Path("direct"));
  ASSERT_EQ(mkfifo(Dir.Path("direct/vsl.ini").c_str(), 0600), 0);
  EXPECT_FALSE(Ini.Save());
  EXPECT_FALSE(direct.Save());
  EXPECT_EQ(User.Texts(),
            (std::vector<std::string>{"Could not write vsl.ini!", "Could not write vsl.ini!"}));
  // Still a FIFO: the save neither removed it nor renamed a new file over it.
  EXPECT_TRUE(fs::is_fifo(Dir.Path("direct/vsl.ini")));
}

#endif

TEST_F(UIniTest, ASettingsFileOverOneMebibyteIsNotReadAndTheUserIsTold) {
  const std::string head = "doomdir \"C:\\ZD\\\"\r\n";
  // The first line takes 18 bytes and spaces fill the rest, so the file is exactly MaxSettingsSize
  // long, the largest that is read. The second file below has one space more and is refused.
  WriteIni(head + std::string(MaxSettingsSize - head.size(), ' '));
  Ini.ReadSettingsFile();
  EXPECT_EQ(Ini.DoomDir, "C:\\ZD\\");
  EXPECT_TRUE(User.Shown.empty());

  // Built from Ini, whose folder is the same as that of the instance that reads the larger file,
  // so both name the same path.
  const std::string tooLarge = Ini.IniFile() + std::string(Const::MsgIniTooLarge);
  ClassIni larger;
  larger.SetFolder(Dir.Dir());
  WriteIni(head + std::string(MaxSettingsSize - head.size() + 1, ' '));
  larger.ReadSettingsFile();
  // The valid first line is not used either: a file that is too large is refused whole, not read
  // up to the limit.
  EXPECT_EQ(larger.DoomDir, "?");
  ASSERT_EQ(User.Shown.size(), 1u);
  EXPECT_EQ(User.Shown[0].Text, tooLarge);

#ifndef _WIN32
  // A file that reports no size and gives gigabytes.
  if (fs::is_regular_file("/proc/self/pagemap")) {
    // The old file has to go first, since a link cannot be made over an existing name. With no
    // size reported, a check of the size alone would let this file through; the limit must also
    // hold while reading.
    fs::remove(Dir.Path("vsl.ini"));
    fs::create_symlink("/proc/self/pagemap", Dir.Path("vsl.ini"));
    ClassIni endless;
    endless.SetFolder(Dir.Dir());
    endless.ReadSettingsFile();
    EXPECT_EQ(endless.DoomDir, "?");
  }
#endif
}

// Read as the server reads its files: a byte order mark in front is skipped. A DOOM directory
// without its separator gets one, so that a file joined to it lies inside. A value holding a
// control character (a NUL would cut a path short) is left out, and the user is told which
// lines.
TEST_F(UIniTest, ABomIsSkippedTheDoomDirEndsInASeparatorAndControlCharactersAreRefused) {
#ifdef _WIN32
  const std::string separator = "\\";
#else
  const std::string separator = "/";
#endif
  // The byte order mark is a literal of its own because a hex escape takes in every hex digit that
  // follows: the d of doomdir would become part of \xBF.
  WriteIni(
      "\xEF\xBB\xBF"
      "doomdir \"/srv/doom\"\r\nservexe \"zserv\"\r\n");
  Ini.ReadSettingsFile();
  EXPECT_EQ(Ini.DoomDir, "/srv/doom" + separator);
  EXPECT_EQ(Ini.ServExe, "zserv");
  EXPECT_TRUE(User.Shown.empty());

  // Either kind of slash at the end counts as a separator on both platforms. An empty value and
  // "?" stay as they are, since a separator added to them would turn "not set" into a path.
  for (const std::string kept : {"/srv/doom/", "C:\\ZD\\", "", "?"}) {
    ClassIni ini;
    ini.SetFolder(Dir.Dir());
    WriteIni("doomdir \"" + kept + "\"\r\n");
    ini.ReadSettingsFile();
    EXPECT_EQ(ini.DoomDir, kept);
  }

  ClassIni refusing;
  refusing.SetFolder(Dir.Dir());
  using namespace std::string_literals;  // the NUL belongs to the text
  // The s suffix covers the whole joined literal and keeps its full length; as a plain C string
  // the text would end at the NUL in its second line.
  WriteIni(
      "doomdir \"/srv/doom/\"\r\n"
      "servexe \"zs\0erv\"\r\n"
      "addarg \"-port 1\"\r\n"
      "addarg \"+exec x\tcfg\"\r\n"
      "unknown \"\x7f\"\r\n"
      "addpwad \"\x1b"
      "[2J.wad\"\r\n"
      "cfgpath \"/srv/cfg/\"\r\n"s);
  refusing.ReadSettingsFile();
  EXPECT_EQ(refusing.DoomDir, "/srv/doom/");
  // The value is dropped as a whole and the setting keeps its default; it is not shortened to
  // "zs".
  EXPECT_EQ(refusing.ServExe, "?");
  EXPECT_EQ(refusing.CfgPath, "/srv/cfg/");
  ASSERT_EQ(refusing.AddArgs.Count(), 1);
  EXPECT_EQ(refusing.AddArgs.Get(1), "-port 1");
  EXPECT_EQ(refusing.AddPwads.Count(), 0);
  ASSERT_EQ(User.Shown.size(), 1u);
  EXPECT_EQ(User.Shown[0].Text,
            refusing.IniFile() + std::string(Const::MsgIniControlCharacter) + "2, 4, 6");
}

TEST_F(UIniTest, AValueWithALineBreakIsNotSavedAndTheOldFileStays) {
  WriteIni("doomdir \"old\"\r\n");
  // Puts the value into one of the five places a save writes from, chosen by number, so that no
  // setting or list is left untested.
  const auto withBreak = [](ClassIni& ini, int field, const std::string& value) {
    switch (field) {
      case 0:
        ini.DoomDir = value;
        break;
      case 1:
        ini.ServExe = value;
        break;
      case 2:
        ini.CfgPath = value;
        break;
      case 3:
        ini.AddArgs.Add(value);
        break;
      default:
        ini.AddPwads.Add(value);
        break;
    }
  };
  for (int field = 0; field < 5; ++field) {
    // Written as it stands, the first value would end its own line early and come back as an extra
    // addarg entry. The second holds a lone carriage return, which is refused like a line feed.
    for (const std::string value : {"/x\naddarg \"+injected 1\"\n/", "C:\\a\rb\\", "\n"}) {
      ClassIni ini;
      ini.SetFolder(Dir.Dir());
      withBreak(ini, field, value);
      EXPECT_FALSE(ini.Save()) << field;
      EXPECT_EQ(SavedIni(), "doomdir \"old\"\r\n") << field;
    }
  }
  // Five fields with three values each make 15 saves, each with one message.
  EXPECT_EQ(User.Texts(), std::vector<std::string>(15, "Could not write vsl.ini!"));
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir.Root), fs::directory_iterator()), 1);
}

// Where "vsl.ini" lives, decided on real folders as an ordinary user meets them.
TEST(SettingsFolder, BesideTheProgramWhereItCanBeWrittenThereElseInTheUsersFolder) {
  enum class File { None, Writable, ReadOnly };
#ifdef _WIN32
  // The half that needs no access lists: a folder the user may write keeps the file beside the
  // program, read-only or not; a folder that takes no file sends it to %APPDATA%\Vostrel. (A
  // folder under Program Files refuses files through its access list, which a test cannot set
  // up under Wine: a folder that has gone stands for it.)
  struct Case {
    const char* what;
    bool folderExists;
    File file;
    bool userFolderKnown;
    bool besideProgram;
  };
  // A folder that takes files keeps the settings beside the program whatever the file's own
  // rights. Without a known user folder the program's folder is the answer even where it takes no
  // file.
  const Case cases[] = {
      {"a portable copy in a folder of the user's", true, File::None, true, true},
      {"a read-only file in a folder of the user's", true, File::ReadOnly, true, true},
      {"a writable file in a folder of the user's", true, File::Writable, true, true},
      {"a folder that takes no file", false, File::None, true, false},
      {"a folder that takes no file, no user folder known", false, File::None, false, true},
  };
  for (const Case& c : cases) {
    TTempDir dir;
    const std::string program = dir.Path("Program Folder\\");
    if (c.folderExists) fs::create_directories(NativePath(program));
    if (c.file != File::None) {
      dir.Write("Program Folder\\vsl.ini", "doomdir \"x\"\r\n");
      if (c.file == File::ReadOnly)
        fs::permissions(NativePath(program + "vsl.ini"), fs::perms::owner_write,
                        fs::perm_options::remove);
    }
    const std::string user = c.userFolderKnown ? dir.Path("AppData\\Vostrel\\") : "";
    EXPECT_EQ(SettingsFolderFor(program, user), c.besideProgram ? program : user) << c.what;
  }
#else
  struct Case {
    const char* what;
    bool folderWritable;
    File file;
    bool installed;  // the menu entry stands in ../share/applications/
    bool userFolderKnown;
    bool besideProgram;
  };
  // A writable file beside the program decides for that place, even in a read-only folder or an
  // installed copy. Without one, an installed program or a folder that takes no file sends the
  // settings to the user's folder; if that is unknown, the program's folder remains.
  const Case cases[] = {
      {"a portable copy in a folder of the user's", true, File::None, false, true, true},
      {"a read-only file in a folder of the user's", true, File::ReadOnly, false, true, true},
      {"a writable file in a read-only folder", false, File::Writable, false, true, true},
      {"an installed program's read-only folder", false, File::None, true, true, false},
      {"a read-only folder of no installed program", false, File::None, false, true, false},
      {"a read-only file in a read-only folder", false, File::ReadOnly, false, true, false},
      {"an installed program whose folder the user may write", true, File::None, true, true, false},
      {"an installed program with a writable file beside it", true, File::Writable, true, true,
       true},
      {"no user folder known", false, File::None, true, false, true},
  };
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  // A folder needs the execute right to be entered; with read rights alone, the file inside could
  // not be opened whatever its own rights.
  const fs::perms readAndEnter =
      readOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  for (const Case& c : cases) {
    TTempDir dir;
    // The program sits one level down so that ../share/applications/ leads to the menu entry
    // written inside the same temporary folder.
    const std::string program = dir.Dir() + "bin/";
    fs::create_directories(program);
    if (c.file != File::None) {
      dir.Write("bin/vsl.ini", "doomdir \"x\"\r\n");
      fs::permissions(program + "vsl.ini", c.file == File::Writable ? fs::perms::all : readOnly);
    }
    if (c.installed) dir.Write("share/applications/vostrel.desktop", "[Desktop Entry]\n");
    // Comes after the files are written, because a folder without write rights would refuse them
    // from an ordinary user.
    fs::permissions(program, c.folderWritable ? fs::perms::all : readAndEnter);
    const std::string user = c.userFolderKnown ? dir.Dir() + "config/vostrel/" : "";
    // Root passes over permission bits, so asked as root each folder would seem writable and the
    // read-only cases would mean nothing.
    EXPECT_EQ(AsOrdinaryUser([&] { return SettingsFolderFor(program, user); }),
              c.besideProgram ? program : user)
        << c.what;
  }
#endif
}

// The settings of a copy whose folder takes no new file but whose "vsl.ini" may be written are
// saved into that very file; a save that fails there puts the old bytes back.
TEST(SettingsFolder, AWritableFileInAReadOnlyFolderIsSavedInPlace) {
#ifdef _WIN32
  GTEST_SKIP() << "folder rights on Windows are access lists, which the test cannot take away";
#else
  TTempDir dir;
  const std::string program = dir.Dir() + "bin/";
  const std::string file = dir.Write("bin/vsl.ini", "doomdir \"old\"\r\n");
  fs::permissions(file, fs::perms::all);
  fs::permissions(program, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                               fs::perms::others_exec);
  // The user's own folder, where the old bytes are kept while the file is written.
  TTempDir user;
  fs::permissions(user.Root, fs::perms::all);
  // The outcome is gathered into one string inside the call and compared outside it, so a single
  // check covers the failed save, the bytes left after it and the second save.
  const std::string answer = AsOrdinaryUser([&] {
    setenv("XDG_CONFIG_HOME", user.Root.c_str(), 1);
    ClassIni ini;
    ini.SetFolder(program);
    // The old file is 15 bytes and the new text 225, so a limit of 100 stops the new one partway,
    // after the file has begun to change.
    ini.DoomDir = std::string(200, 'd');
    bool failed;
    {
      TFileSizeLimit full(100);  // room for the old bytes and their copy, not for the new ones
      failed = !ini.Save();
    }
    // Read before the second save, which would otherwise replace the bytes that have to be proved
    // restored.
    const std::string afterFailure = TTempDir::Read(file);
    ini.DoomDir = "new";
    return std::string(failed ? "failed, " : "saved, ") + afterFailure +
           (ini.Save() ? "saved" : "not saved");
  });
  EXPECT_EQ(answer, "failed, doomdir \"old\"\r\nsaved");
  // The whole file is compared, so bytes left over from the longer, failed text would show.
  EXPECT_EQ(TTempDir::Read(file), "doomdir \"new\"\r\nservexe \"?\"\r\n");
#endif
}

// The test program's own folder stands for an installed program's: the tests run as root and
// check as user nobody, who may not write there.
TEST(SettingsFolder, AnInstalledProgramSavesIntoTheUsersFolderAndReadsItBack) {
#ifdef _WIN32
  GTEST_SKIP() << "a Windows program is never installed beside a menu entry";
#else
  // Only root can hand the check to another user; run by the folder's owner, the program folder
  // would be writable and the settings would stay beside it.
  if (geteuid() != 0) GTEST_SKIP() << "needs a program folder the user may not write";
  TTempDir dir;
  fs::permissions(dir.Root, fs::perms::all);
  const std::string answer = AsOrdinaryUser([&] {
    // Set before the ClassIni is made, because no SetFolder follows: the instance has to find the
    // user's folder from the environment.
    setenv("XDG_CONFIG_HOME", dir.Root.c_str(), 1);
    ClassIni ini;
    ini.DoomDir = "/doom/";
    if (!ini.Save()) return std::string("not saved");
    ClassIni again;
    again.ReadSettingsFile();
    return ini.IniFile() + " " + again.DoomDir;
  });
  // Nothing here creates the vostrel folder, so the save has to make it. "/doom/" already ends in
  // a separator and comes back unchanged.
  EXPECT_EQ(answer, dir.Dir() + "vostrel/vsl.ini /doom/");
  EXPECT_FALSE(fs::exists(AppDir() + "vsl.ini"));
#endif
}

}  // namespace
