// Where the program lives.
#pragma once

#include <string>

// The directory of the running executable, ending with its path separator.
std::string AppDir();
