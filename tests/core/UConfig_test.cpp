// AppDir and the default user seam.
#include "text/UConfig.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "text/UUser.h"

namespace {

TEST(UConfig, AppDirIsTheExecutablesFolderWithItsSeparator) {
  const std::string dir = AppDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
  EXPECT_EQ(std::filesystem::path(dir) / "UConfig_test",
            std::filesystem::read_symlink("/proc/self/exe"));
}

TEST(UUser, DefaultAndEscapeButtons) {
  EXPECT_EQ(DefaultAnswer(mbYes | mbNo | mbCancel), TModalResult::Yes);
  EXPECT_EQ(DefaultAnswer(mbOK | mbCancel), TModalResult::Ok);
  EXPECT_EQ(EscapeAnswer(mbYes | mbNo | mbCancel), TModalResult::Cancel);
  EXPECT_EQ(EscapeAnswer(mbYes | mbNo), TModalResult::No);
  EXPECT_EQ(EscapeAnswer(mbOK), TModalResult::Ok);
}

TEST(UUser, ACommandLineUserReadsMessagesOnStandardError) {
  testing::internal::CaptureStderr();
  User().ShowMessage("Could not save File!\r/tmp/x.cfg");
  const TModalResult answer = User().MessageDlg("Preferences are wrong!\rCorrect them!",
                                                TMsgDlgType::Error, mbOK | mbCancel);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Could not save File!\n/tmp/x.cfg\nPreferences are wrong!\nCorrect them!\n");
  EXPECT_EQ(answer, TModalResult::Cancel);
  EXPECT_FALSE(User().PromptForFileName({}).has_value());
}

}  // namespace
