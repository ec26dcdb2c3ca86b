// The line grammar of the settings file: a line's key word and its argument. (How the server
// reads a configuration line is UServerLine's.)
#pragma once

#include <string>
#include <string_view>

// The command word of a line (leading spaces skipped, ended by a space or a double quote);
// for a comment line ("//" after leading spaces, spaces between the slashes allowed) the
// whole comment from its first slash on.
std::string CommandOf(std::string_view line);

// The argument after the command word and its spaces, without its quotes; a quoted argument
// ends at its closing quote, an unquoted one at the next quote or the end of the line.
// Empty for a line that begins with "//" after its leading spaces.
std::string ArgumentOf(std::string_view line);

// The same two answers as views into the line, for callers that only read.
std::string_view CommandView(std::string_view line);
std::string_view ArgumentView(std::string_view line);
