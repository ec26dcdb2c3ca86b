// vostrel-cli run and unit: the server watched from a shell, and a systemd unit for it.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

// run FILE [--doomdir DIR] [--restart N/M]: starts the launch of the last start on FILE,
// passes the console both ways, takes Ctrl+C as Stop and answers the server's status (128 +
// N for a signal N); 2 for a usage error or a server that could not be started.
int RunServerCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// unit FILE [--doomdir DIR] [--restart N/M]: a systemd service unit whose ExecStart is that
// run, with restarts (5/10 unless given) left to the tool.
int PrintUnit(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// run --relay FD PID LOG STATUS, which the editor starts for a server it leaves running: reads
// the server's terminal FD into LOG until the server has gone, then its end from the keeper's
// STATUS pipe (-1: none). run --keep STATUS PID: a server's keeper (KeepServer). -1 for any
// other call. Only the program's entry takes them, never RunCli: they read and write what
// their arguments name.
int RunRelayCli(const std::vector<std::string>& args);

// run --host COMMANDS OUTPUT LOG DIR FILE PARAMS, which the editor and run start on Windows
// in place of the server: the server's host (HostServer); status is the server's exit code.
// False for any other call; like --relay, only the program's entry takes it.
bool RunHostCli(const std::vector<std::string>& args, int& status);

// The DOOM directory of a call: the one given, with a separator added when it ends with none;
// else the one the editor's "vsl.ini" sets (read here); else the folder of the configuration.
std::string CliDoomDir(const std::optional<std::string>& given, const std::string& file);
