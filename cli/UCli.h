// vostrel-cli: routing, the effective configuration and the flag masks from a shell.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Runs one command line (the arguments after the program's name) and answers the exit
// status: 0 done, 1 the routing holds an error line, 2 a usage error or an unreadable file.
// Without --doomdir the settings of GlobalIni's file are read for the DOOM directory.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
