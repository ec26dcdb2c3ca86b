// The two flag tables: one label per bit of the dmflags and dmflags2 masks, in bit order.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

// Item i of a table is bit i (value 2^i); each label is shown exactly as it stands here.
extern const std::array<std::string_view, 18> DmFlagsLabels;
extern const std::array<std::string_view, 11> DmFlags2Labels;

// The table of a flag kind: DmFlagsLabels for 1, DmFlags2Labels for any other kind.
std::span<const std::string_view> FlagLabels(uint8_t kind);
