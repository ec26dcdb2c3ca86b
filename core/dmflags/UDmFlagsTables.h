// The three flag tables: one label per bit of the dmflags, dmflags2 and dmflags3 words, in bit
// order, each meaning the flag variable that sets the bit in today's server.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Item i of a table is bit i (value 2^i); each label is shown exactly as it stands here.
extern const std::array<std::string_view, 31> DmFlagsLabels;
extern const std::array<std::string_view, 31> DmFlags2Labels;
extern const std::array<std::string_view, 4> DmFlags3Labels;

// The flags word a kind stands for: 1 dmflags and 3 dmflags3 stand for themselves, any other
// kind for 2, dmflags2.
uint8_t FlagKindOf(uint8_t kind);
// The table of a flag kind: 1 dmflags, 3 dmflags3, any other kind dmflags2.
std::span<const std::string_view> FlagLabels(uint8_t kind);
// The server's flag variable that sets item `item` of a kind's table ("sv_noexitkill" for
// kind 1, item 5); empty when the server has none for that bit.
std::string_view FlagVariableOf(uint8_t kind, size_t item);
