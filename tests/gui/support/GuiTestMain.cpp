// The main of every GUI test: a QApplication for the tests, none when only listing them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>

// Qt and fontconfig keep caches until the process ends; leak reports there are not ours.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

// What Qt and the libraries under it keep for a user (the file dialogs' history, font caches,
// the runtime folder, a D-Bus session's file) goes to a home of the tests' own in the build
// folder, never to the user's.
void UseTheTestsHome() {
#ifndef _WIN32
  const QByteArray home = VOSTREL_TEST_HOME;
  const struct {
    const char* Name;
    const char* Folder;
  } places[] = {{"HOME", ""},
                {"XDG_CONFIG_HOME", "/.config"},
                {"XDG_CACHE_HOME", "/.cache"},
                {"XDG_DATA_HOME", "/.local/share"},
                {"XDG_STATE_HOME", "/.local/state"},
                {"XDG_RUNTIME_DIR", "/runtime"}};
  for (const auto& place : places) {
    const QByteArray folder = home + place.Folder;
    QDir().mkpath(QString::fromLocal8Bit(folder));
    qputenv(place.Name, folder);
  }
  // Qt refuses a runtime folder that others may enter.
  QFile::setPermissions(QString::fromLocal8Bit(home + "/runtime"),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  UseTheTestsHome();
  // Headless unless a test is started on a real display server on purpose.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
