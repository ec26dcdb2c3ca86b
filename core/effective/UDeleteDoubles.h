// Double removal, the second half of the effective configuration.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The text without the lines whose every command a later line overrides, as the server reads
// them: a setting ("set NAME VALUE", "NAME VALUE") by a later one of the same name in any
// letter case, a flag variable also by a later value of its flags word, an alias definition by
// a later one of the same alias unless the alias runs between them. Comments, the server's
// other commands, queries, refused "set"s and alias runs and removals always stay; error lines
// stay in the last place of each exact text, headers there and wherever a line of their block
// stays. kept, when given, receives the
// 0-based numbers of the input lines that stay, in order; the lines that stay are joined by
// lineEnd.
std::string DeleteDoubles(std::string_view text, std::vector<size_t>* kept = nullptr,
                          std::string_view lineEnd = "\r\n");

// The same of a text it may reuse: written in the text's own memory when its line breaks are
// no shorter than the line end asked for.
std::string DeleteDoubles(std::string&& text, std::vector<size_t>* kept = nullptr,
                          std::string_view lineEnd = "\r\n");
