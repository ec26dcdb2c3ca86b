// Letter case as the server folds names: only the letters A to Z and a to z change.
#pragma once

#include <string>
#include <string_view>

// Only the letters a to z turned to A to Z.
std::string UpperAZ(std::string_view s);
// Only the letters A to Z turned to a to z, as the server folds names.
inline char LowerAZ(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
std::string LowerAZ(std::string_view s);

// Two names equal when they differ at most in the letter case of A to Z.
bool SameName(std::string_view a, std::string_view b);
