// AppDir and the default user seam.
#include "core/text/UConfig.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "core/text/UNativeName.h"
#include "core/text/UUser.h"
#include "support/ScopedState.h"

namespace {

// Checks the folders the program works from and the answers it gets when no one is there to reply.
// Both folder functions return text that already ends in a separator, so a file name can be
// appended directly, and UserConfigDir returns an empty string when the environment offers no
// usable folder. The folder tables rewrite real environment variables of the process, so their
// rows must run one after another. The last tests cover button choice and the default User(),
// which writes to standard error instead of waiting.
TEST(UConfig, AppDirIsTheExecutablesFolderWithItsSeparator) {
  const std::string dir = AppDir();
  ASSERT_FALSE(dir.empty());
#ifdef _WIN32
  EXPECT_EQ(dir.back(), '\\');
  EXPECT_TRUE(std::filesystem::is_regular_file(NativePath(dir + "UConfig_test.exe"))) << dir;
#else
  EXPECT_EQ(dir.back(), '/');
  // Holds only while the test binary itself is named UConfig_test, since the link resolves to the
  // running executable.
  EXPECT_EQ(std::filesystem::path(dir) / "UConfig_test",
            std::filesystem::read_symlink("/proc/self/exe"));
#endif
}

#ifdef _WIN32
// %APPDATA%, read in wide characters so that a user name outside the code page survives.
TEST(UConfig, UserConfigDirIsInAppData) {
  struct Case {
    std::optional<std::wstring> appData;
    std::string expected;
  };
  const Case cases[] = {
      {L"C:\\Users\\op\\AppData\\Roaming", "C:\\Users\\op\\AppData\\Roaming\\Vostrel\\"},
      {L"C:\\Users\\op\\AppData\\Roaming\\\\", "C:\\Users\\op\\AppData\\Roaming\\Vostrel\\"},
      {L"C:\\Users\\\u0141ukasz\\AppData", "C:\\Users\\\xC5\x81ukasz\\AppData\\Vostrel\\"},
      {std::nullopt, ""},
  };
  const TScopedEnvironment restored{"APPDATA"};
  for (const Case& c : cases) {
    // An empty value removes the variable on Windows, so the nullopt row tests an unset APPDATA.
    _wputenv_s(L"APPDATA", c.appData.value_or(L"").c_str());
    EXPECT_EQ(UserConfigDir(), c.expected) << c.expected;
  }
}
#else

// The user's configuration folder from the environment; a relative XDG_CONFIG_HOME is ignored.
TEST(UConfig, UserConfigDirFollowsXdgConfigHomeThenHome) {
  struct Case {
    std::optional<std::string> xdg, home;
    std::string expected;
  };
  const Case cases[] = {
      {"/x/cfg", "/home/op", "/x/cfg/vostrel/"},
      {"/x/cfg//", "/home/op", "/x/cfg/vostrel/"},
      {"", "/home/op", "/home/op/.config/vostrel/"},
      {"relative/cfg", "/home/op/", "/home/op/.config/vostrel/"},
      {std::nullopt, "/home/op", "/home/op/.config/vostrel/"},
      {std::nullopt, std::nullopt, ""},
  };
  const TScopedEnvironment restored{"XDG_CONFIG_HOME", "HOME"};
  for (const Case& c : cases) {
    // Both variables are set on every row, so nothing carries over from the row before.
    TScopedEnvironment::Set("XDG_CONFIG_HOME", c.xdg);
    TScopedEnvironment::Set("HOME", c.home);
    EXPECT_EQ(UserConfigDir(), c.expected)
        << c.xdg.value_or("(unset)") << " " << c.home.value_or("(unset)");
  }
}
#endif

TEST(UUser, DefaultAndEscapeButtons) {
  EXPECT_EQ(DefaultAnswer(mbYes | mbNo | mbCancel), TModalResult::Yes);
  EXPECT_EQ(DefaultAnswer(mbOK | mbCancel), TModalResult::Ok);
  EXPECT_EQ(EscapeAnswer(mbYes | mbNo | mbCancel), TModalResult::Cancel);
  // Without a Cancel button Escape means No; with OK alone it means Ok.
  EXPECT_EQ(EscapeAnswer(mbYes | mbNo), TModalResult::No);
  EXPECT_EQ(EscapeAnswer(mbOK), TModalResult::Ok);
}

TEST(UUser, ACommandLineUserReadsMessagesOnStandardError) {
  testing::internal::CaptureStderr();
  User().ShowMessage("Could not save File!\r/tmp/x.cfg");
  const TModalResult answer = User().MessageDlg("Preferences are wrong!\rCorrect them!",
                                                TMsgDlgType::Error, mbOK | mbCancel);
  // Fetching the text also ends the capture, so it comes after both calls. Each CR is printed as a
  // line feed, and each message ends with one.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Could not save File!\n/tmp/x.cfg\nPreferences are wrong!\nCorrect them!\n");
  // The default button of this same pair is Ok, yet an unanswered question comes back as Cancel.
  EXPECT_EQ(answer, TModalResult::Cancel);
  EXPECT_FALSE(User().PromptForFileName({}).has_value());
}

}  // namespace
