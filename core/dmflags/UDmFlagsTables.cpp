// The labels of the dmflags, dmflags2 and dmflags3 bits. Leading spaces right-align the
// bracketed values to the widest of the table in a fixed-pitch font, two spaces before it.
#include "core/dmflags/UDmFlagsTables.h"

#include "core/text/UServerFacts.h"

// An entry's position is what gives it its bit; the bracketed number is only text and has to agree
// with it, as "[32]" at index 5 does with 2^5. Inserting, removing or reordering a row would
// therefore shift the meaning of the rows after it. The 31 entries cover bits 0 to 30, which
// together make 2147483647.
const std::array<std::string_view, 31> DmFlagsLabels = {
    "           [1]  No healt items (DM)",
    "           [2]  No powerups (DM)",
    "           [4]  Weapons stay (DM)",
    "           [8]  Falling damage (old)",
    "          [16]  Falling damage (Hexen)",
    "          [32]  No exit kill",
    "          [64]  Same map on exit (DM)",
    "         [128]  Spawn farthest (DM)",
    "         [256]  Force respawn (DM)",
    "         [512]  No armor items (DM)",
    "        [1024]  No exit (DM)",
    "        [2048]  Infinite ammo",
    "        [4096]  No monsters",
    "        [8192]  Monsters respawn",
    "       [16384]  Items respawn",
    "       [32768]  Fast monsters",
    "       [65536]  No jumping",
    "      [131072]  No freelooking",
    "      [262144]  Super powerups respawn",
    "      [524288]  No passing over or under",
    "     [1048576]  Reset inventory",
    "     [2097152]  No super powerups",
    "     [4194304]  No crosshair",
    "     [8388608]  Spectators can't talk to players",
    "    [16777216]  Allow zoom",
    "    [33554432]  Thrust (new)",
    "    [67108864]  Trace",
    "   [134217728]  Death (old)",
    "   [268435456]  Instagib",
    "   [536870912]  Double jump",
    "  [1073741824]  Multiple key binds",
};

const std::array<std::string_view, 31> DmFlags2Labels = {
    "           [1]  Missiles teleport",
    "           [2]  Player drops weapon",
    "           [4]  Spawn where died (DM)",
    "           [8]  Barrels respawn",
    "          [16]  Respawn protection",
    "          [32]  Nice weapons (COOP)",
    "          [64]  Keep keys (COOP)",
    "         [128]  2x monster strength",
    "         [256]  2x monster damage",
    "         [512]  Old school weapon sounds",
    "        [1024]  Silent BFG",
    "        [2048]  Old school wallrunning",
    "        [4096]  Old school sound cut-off",
    "        [8192]  Old school drop-offs",
    "       [16384]  Spawn with berserk",
    "       [32768]  Hide countries",
    "       [65536]  Old school weapon switch",
    "      [131072]  Allow target names",
    "      [262144]  Full screen",
    "      [524288]  Old school CTF convention",
    "     [1048576]  No team starts",
    "     [2097152]  Keys in team modes",
    "     [4194304]  Team keys",
    "     [8388608]  Keys stay",
    "    [16777216]  Use blocking",
    "    [33554432]  Voodoo doll spawns",
    "    [67108864]  Vampire",
    "   [134217728]  Instant weapon switch",
    "   [268435456]  Old school blast",
    "   [536870912]  Old school missile clipping",
    "  [1073741824]  Bright skins",
};

// With four entries the check boxes cover only 0 to 15. A value of 21 ticks items 0 and 2 (1 + 4),
// and the remaining 16 is carried as high bits.
const std::array<std::string_view, 4> DmFlags3Labels = {
    "  [1]  Instant teleport",
    "  [2]  No chase camera",
    "  [4]  Infinite items",
    "  [8]  No episode reset",
};

// Kinds such as 0 or 7 become 2 instead of failing, and both functions below go through here, so
// labels and variables agree on the word.
uint8_t FlagKindOf(uint8_t kind) { return kind == 1 || kind == 3 ? kind : 2; }

// A span lets tables of 31 and 4 entries share one return type; it views the global array without
// copying it.
std::span<const std::string_view> FlagLabels(uint8_t kind) {
  switch (FlagKindOf(kind)) {
    case 1:
      return DmFlagsLabels;
    case 3:
      return DmFlags3Labels;
    default:
      return DmFlags2Labels;
  }
}

std::string_view FlagVariableOf(uint8_t kind, size_t item) {
  // The limit is the same for each kind, not the table's size: items 4 to 30 of kind 3 are still
  // looked up. It also keeps the shift below within 32 bits.
  if (item >= 31) return {};
  const uint32_t bit = uint32_t{1} << item;
  // Word and bit must both match, since the same bit value can occur in several words. The bit is
  // compared as a whole, so an entry combining several bits is not found; the first match wins.
  for (const TFlagVariable& flag : FlagVariables())
    if (flag.Word == FlagKindOf(kind) && flag.Bit == bit) return flag.Name;
  return {};
}
