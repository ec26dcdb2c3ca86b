// The labels of the dmflags and dmflags2 bits; the leading spaces right-align the bracketed
// values in a fixed-pitch font (2 x (7 - digits) spaces).
#include "core/dmflags/UDmFlagsTables.h"

const std::array<std::string_view, 18> DmFlagsLabels = {
    "            [1]  No healt items (DM)",
    "            [2]  No powerups (DM)",
    "            [4]  Weapons stay (DM)",
    "            [8]  Falling damage (old)",
    "          [16]  Falling damage (Hexen)",
    "          [32]  - Not defined -",
    "          [64]  Same map on exit (DM)",
    "        [128]  Spawn farthest (DM)",
    "        [256]  Force respawn (DM)",
    "        [512]  No armor items (DM)",
    "      [1024]  No exit (DM)",
    "      [2048]  Infinite ammo",
    "      [4096]  No monsters",
    "      [8192]  Monsters respawn",
    "    [16384]  Items respawn",
    "    [32768]  Fast monsters",
    "    [65536]  No jumping",
    "  [131072]  No freelooking",
};

const std::array<std::string_view, 11> DmFlags2Labels = {
    "            [1]  (Not defined)",         "            [2]  Player drops weapon",
    "            [4]  Spawn where died (DM)", "            [8]  Barrels respawn",
    "          [16]  Respawn protection",     "          [32]  Nice weapons (COOP)",
    "          [64]  Keep keys (COOP)",       "        [128]  2x monster strength",
    "        [256]  2x monster damage",       "        [512]  Old school weapon sounds",
    "      [1024]  Old school sound",
};

std::span<const std::string_view> FlagLabels(uint8_t kind) {
  if (kind == 1) return DmFlagsLabels;
  return DmFlags2Labels;
}
