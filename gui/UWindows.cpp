// Creating the program's windows and naming them; no window's constructor uses another.
#include "gui/UWindows.h"

TProgramWindows::TProgramWindows(const std::string& startFile) : Main(startFile) { FmMain = &Main; }

TProgramWindows::~TProgramWindows() { FmMain = nullptr; }
