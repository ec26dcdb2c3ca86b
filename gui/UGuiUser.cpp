// The installed GUI seam.
#include "gui/UGuiUser.h"

#include <cassert>

namespace {
TGuiUser* installedGui = nullptr;
}

// A non-null user must have been installed through SetGui before the first call.
TGuiUser& Gui() {
  assert(installedGui && "no GUI user seam installed");
  return *installedGui;
}

// The replaced user is returned, not deleted, so a caller can reinstall it later.
TGuiUser* SetGui(TGuiUser* user) {
  TGuiUser* previous = installedGui;
  installedGui = user;
  SetUser(user);
  return previous;
}
