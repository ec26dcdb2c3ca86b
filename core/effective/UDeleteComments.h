// Comment removal, the first half of the effective configuration.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The text without its comment lines (those whose first non-white-space bytes are "//").
// kept, when given, receives the 0-based numbers of the input lines that stay, in order.
std::string DeleteComments(std::string_view text, std::vector<size_t>* kept = nullptr);
// The same, reusing the text's own memory when its lines end with CR LF (as the routing's
// do): the result never needs more room than the text it comes from.
std::string DeleteComments(std::string&& text, std::vector<size_t>* kept = nullptr);
