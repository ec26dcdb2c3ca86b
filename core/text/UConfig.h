// Where the program lives, and where the user's own settings go.
#pragma once

#include <string>

// The directory of the running executable, ending with its path separator.
std::string AppDir();

// The user's configuration folder for this program, ending with its path separator:
// $XDG_CONFIG_HOME/vostrel/ (an absolute XDG_CONFIG_HOME only), else $HOME/.config/vostrel/;
// on Windows %APPDATA%\Vostrel\. Empty when the environment names no such place.
std::string UserConfigDir();
