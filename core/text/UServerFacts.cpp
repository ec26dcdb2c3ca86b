// The server's own lists, as its console commands cvarlist and cmdlist printed them, and its flag
// variables, each found by setting it alone and reading the flags words back.
#include "core/text/UServerFacts.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/text/ULetterCase.h"

namespace {

// Answers, for any name a configuration uses, whether the server knows it as a variable or a
// command, which flags-word bit it stands for, and whether a later value may fail to replace an
// earlier one. Constant tables hold the lower-case names. The two long ones are copied as views
// into hash sets on first use, while the short ones are scanned in order. Letter case is folded on
// the asking side, so an entry written here with a capital would not be found through the sets or
// the flag look-ups. The stated array sizes must follow the entries: too large a size leaves empty
// names at the end.
constexpr std::array<std::string_view, 186> Variables = {
    "acl",
    "acsdebug_pcdcount",
    "auto_altwads",
    "banlist_url",
    "commentators",
    "compat_shorttex",
    "coop_telefrags",
    "cv_gmtime",
    "cv_localtime",
    "developer",
    "dmflags",
    "dmflags2",
    "dmflags3",
    "email",
    "forcewater",
    "fraglimit",
    "gametype",
    "genblockmap",
    "hostname",
    "http_title",
    "infighting",
    "item_respawn_time",
    "join_password",
    "joinable_teams",
    "killlimit",
    "lobby",
    "log_disposition",
    "log_publish",
    "log_publish_maxage",
    "log_scores",
    "master_advertise",
    "max_download_kbps",
    "max_transfers",
    "maxclients",
    "maxlives",
    "maxlostsouls",
    "maxplayers",
    "maxplayersperteam",
    "maxteams",
    "minplayers",
    "motd",
    "nofilecompression",
    "optional_wads",
    "overtime",
    "password",
    "rcon_cmds_1",
    "rcon_cmds_2",
    "rcon_cmds_3",
    "rcon_cmds_4",
    "rcon_cmds_5",
    "rcon_cmds_6",
    "rcon_cmds_7",
    "rcon_cmds_8",
    "rcon_cmds_9",
    "rcon_password",
    "rcon_pwd_1",
    "rcon_pwd_2",
    "rcon_pwd_3",
    "rcon_pwd_4",
    "rcon_pwd_5",
    "rcon_pwd_6",
    "rcon_pwd_7",
    "rcon_pwd_8",
    "rcon_pwd_9",
    "removebotswhenhumans",
    "restartemptymap",
    "skill",
    "sleep_on_empty",
    "spam_limit",
    "spam_window",
    "specs_dont_disturb_players",
    "ssd_keepdays",
    "ssd_minsecs",
    "ssd_process",
    "ssd_publish",
    "ssd_record",
    "ssd_url",
    "ssd_voice",
    "survival_timed_spec_reset",
    "sv_acs_world_exit",
    "sv_aircontrol",
    "sv_allow_target_names",
    "sv_allowzoom",
    "sv_ammomultiplier",
    "sv_barrelrespawn",
    "sv_berserkspawn",
    "sv_brightskins",
    "sv_ctf_old_convention",
    "sv_dbljump",
    "sv_deathlimit",
    "sv_falldamage",
    "sv_fastmonsters",
    "sv_fineticks",
    "sv_forcerespawn",
    "sv_full_acsitem",
    "sv_fullscreen",
    "sv_gravity",
    "sv_hide_countries",
    "sv_infiniteammo",
    "sv_infiniteitems",
    "sv_info_caching",
    "sv_insta_switch",
    "sv_instagib",
    "sv_instatele",
    "sv_intermissiontime",
    "sv_itemrespawn",
    "sv_joinlimit",
    "sv_keepkeys",
    "sv_keys_inteammodes",
    "sv_keys_stay",
    "sv_keys_teamkeys",
    "sv_maxclientsperip",
    "sv_monsterrespawn",
    "sv_multikeybinds",
    "sv_newthrust",
    "sv_niceweapons",
    "sv_no_team_starts",
    "sv_noarmor",
    "sv_nochasemode",
    "sv_nocrosshair",
    "sv_noepisodereset",
    "sv_noexit",
    "sv_noexitkill",
    "sv_nofreelook",
    "sv_nohealth",
    "sv_noitems",
    "sv_nojump",
    "sv_nomonsters",
    "sv_nopassover",
    "sv_nosuper",
    "sv_oldblast",
    "sv_olddeath",
    "sv_olddropoff",
    "sv_oldfalldamage",
    "sv_oldmissileclip",
    "sv_oldsoundcut",
    "sv_oldwallrun",
    "sv_oldweaponswitch",
    "sv_oldwepsound",
    "sv_powerful_monsters",
    "sv_randmaps",
    "sv_resetinventory",
    "sv_reshuffle",
    "sv_respawnprotect",
    "sv_respawnsuper",
    "sv_samelevel",
    "sv_samespawnspot",
    "sv_showmultikills",
    "sv_showsprees",
    "sv_silentbfg",
    "sv_spawnfarthest",
    "sv_specteamblock",
    "sv_splashfactor",
    "sv_strong_monsters",
    "sv_teamautoaim",
    "sv_telemissiles",
    "sv_trace",
    "sv_useblocking",
    "sv_vampire",
    "sv_voice_chat",
    "sv_voice_max_quality",
    "sv_voodoo_spawns",
    "sv_vote_kick",
    "sv_vote_kick_percent",
    "sv_vote_limit",
    "sv_vote_map",
    "sv_vote_map_percent",
    "sv_vote_map_skip",
    "sv_vote_min",
    "sv_vote_randcaps",
    "sv_vote_randmap",
    "sv_vote_reset",
    "sv_vote_timeout",
    "sv_weapondrop",
    "sv_weaponstay",
    "teamdamage",
    "teamkilllimit",
    "teamscorelimit",
    "timelimit",
    "var_friction",
    "var_pushers",
    "wad_downloads",
    "warmup_timelimit",
    "web_console",
    "website",
    "zdoom_blockeverything",
};

// ReadCommand relies on this list through IsServerCommand: a first word found here is a command,
// and one that is not is taken for a variable. So "addmap map01" reads as Command, but "fraglimit
// 20" as Assign. "exec", "set" and "alias" are listed too, but CommandWordNamed tests for them
// first and gives them kinds of their own.
constexpr std::array<std::string_view, 83> Commands = {
    "acl_add",
    "acl_clear",
    "acl_remove",
    "add_cvaroverride",
    "addban",
    "addbot",
    "addmap",
    "addtempban",
    "alias",
    "archivecvar",
    "atexit",
    "banlist",
    "botdebug",
    "clearmaplist",
    "clearwatch",
    "cmdlist",
    "commentators_add",
    "commentators_clear",
    "commentators_remove",
    "connectionlog",
    "ctflog",
    "cvarlist",
    "debuglog",
    "delmapbyidx",
    "delmapbyname",
    "dumpclasses",
    "dumpheap",
    "dumpmapthings",
    "dumpspawnables",
    "echo",
    "error",
    "eval",
    "exec",
    "exit",
    "fraglog",
    "gameversion",
    "get",
    "key",
    "kick",
    "killban",
    "killlog",
    "list_cvaroverride",
    "listbots",
    "listmaps",
    "listwatch",
    "logfile",
    "map",
    "map_reset",
    "maplist",
    "mapskipby",
    "mapskipto",
    "mem",
    "pings",
    "playerinfo",
    "players",
    "playersounds",
    "print",
    "puke",
    "pukename",
    "pullin",
    "quit",
    "refreshbans",
    "remove_cvaroverride",
    "removebots",
    "resetscores",
    "say",
    "scriptstat",
    "set",
    "setaltwads",
    "showaltwads",
    "skins",
    "soundlinks",
    "soundlist",
    "test",
    "testcrash",
    "testinfloopcrash",
    "teststackcrash",
    "toggle",
    "unset",
    "utid",
    "voicepacks",
    "wads",
    "weaponlog",
};

// A bit means something only together with its word: the value 1 is sv_nohealth in word 1,
// sv_telemissiles in word 2 and sv_instatele in word 3. Bits of one word add up, so sv_weaponstay
// and sv_forcerespawn together make dmflags 4 + 256 = 260. Words 1 and 2 use the 31 bits up to
// 1073741824, which keeps their sums within a signed 32-bit number.
constexpr std::array<TFlagVariable, 66> Flags = {{
    {"sv_nohealth", 1, 1},
    {"sv_noitems", 1, 2},
    {"sv_weaponstay", 1, 4},
    {"sv_oldfalldamage", 1, 8},
    {"sv_falldamage", 1, 16},
    {"sv_noexitkill", 1, 32},
    {"sv_samelevel", 1, 64},
    {"sv_spawnfarthest", 1, 128},
    {"sv_forcerespawn", 1, 256},
    {"sv_noarmor", 1, 512},
    {"sv_noexit", 1, 1024},
    {"sv_infiniteammo", 1, 2048},
    {"sv_nomonsters", 1, 4096},
    {"sv_monsterrespawn", 1, 8192},
    {"sv_itemrespawn", 1, 16384},
    {"sv_fastmonsters", 1, 32768},
    {"sv_nojump", 1, 65536},
    {"sv_nofreelook", 1, 131072},
    {"sv_respawnsuper", 1, 262144},
    {"sv_nopassover", 1, 524288},
    {"sv_resetinventory", 1, 1048576},
    {"sv_nosuper", 1, 2097152},
    {"sv_nocrosshair", 1, 4194304},
    {"sv_specteamblock", 1, 8388608},
    {"sv_allowzoom", 1, 16777216},
    {"sv_newthrust", 1, 33554432},
    {"sv_trace", 1, 67108864},
    {"sv_olddeath", 1, 134217728},
    {"sv_instagib", 1, 268435456},
    {"sv_dbljump", 1, 536870912},
    {"sv_multikeybinds", 1, 1073741824},
    {"sv_telemissiles", 2, 1},
    {"sv_weapondrop", 2, 2},
    {"sv_samespawnspot", 2, 4},
    {"sv_barrelrespawn", 2, 8},
    {"sv_respawnprotect", 2, 16},
    {"sv_niceweapons", 2, 32},
    {"sv_keepkeys", 2, 64},
    {"sv_strong_monsters", 2, 128},
    {"sv_powerful_monsters", 2, 256},
    {"sv_oldwepsound", 2, 512},
    {"sv_silentbfg", 2, 1024},
    {"sv_oldwallrun", 2, 2048},
    {"sv_oldsoundcut", 2, 4096},
    {"sv_olddropoff", 2, 8192},
    {"sv_berserkspawn", 2, 16384},
    {"sv_hide_countries", 2, 32768},
    {"sv_oldweaponswitch", 2, 65536},
    {"sv_allow_target_names", 2, 131072},
    {"sv_fullscreen", 2, 262144},
    {"sv_ctf_old_convention", 2, 524288},
    {"sv_no_team_starts", 2, 1048576},
    {"sv_keys_inteammodes", 2, 2097152},
    {"sv_keys_teamkeys", 2, 4194304},
    {"sv_keys_stay", 2, 8388608},
    {"sv_useblocking", 2, 16777216},
    {"sv_voodoo_spawns", 2, 33554432},
    {"sv_vampire", 2, 67108864},
    {"sv_insta_switch", 2, 134217728},
    {"sv_oldblast", 2, 268435456},
    {"sv_oldmissileclip", 2, 536870912},
    {"sv_brightskins", 2, 1073741824},
    {"sv_instatele", 3, 1},
    {"sv_nochasemode", 3, 2},
    {"sv_infiniteitems", 3, 4},
    {"sv_noepisodereset", 3, 8},
}};

// A set of lower-case names looked up in any letter case with one hash and, mostly, one
// comparison: the filters ask it for every command of a routing.
class TNameSet {
 public:
  // Doubles the table until it has at least four slots a name: the 186 variables need 744 and get
  // 1024, the 83 commands need 332 and get 512. At least three quarters of the slots thus stay
  // empty, which keeps probes short and guarantees that each one ends. The set keeps views, not
  // copies, so the names' bytes must outlive it.
  explicit TNameSet(std::span<const std::string_view> names) {
    while (Slots.size() < 4 * names.size()) Slots.resize(Slots.size() * 2);
    for (const std::string_view name : names) {
      // The size is a power of two, so the mask keeps the low bits of the hash as a slot number. A
      // taken slot sends the name on to the next free one, wrapping at the end.
      size_t slot = Hash(name) & (Slots.size() - 1);
      while (!Slots[slot].empty()) slot = (slot + 1) & (Slots.size() - 1);
      Slots[slot] = name;
    }
  }

  // Follows the same path from the same hash as the constructor, so a name is met before the first
  // empty slot or is not in the set. This holds because names are never removed: emptying a slot
  // would cut off the names that were pushed past it.
  bool Contains(std::string_view name) const {
    for (size_t slot = Hash(name) & (Slots.size() - 1); !Slots[slot].empty();
         slot = (slot + 1) & (Slots.size() - 1))
      if (Folded(Slots[slot], name)) return true;
    return false;
  }

 private:
  // The library's hash of the name's first 32 bytes folded, and its length.
  static size_t Hash(std::string_view name) {
    // A fixed buffer spares an allocation for each look-up. Only its first n bytes are written and
    // read. The listed names are all shorter than 32 bytes, so they are hashed whole; a longer
    // name may share a hash with another, and Folded then tells them apart.
    char folded[32];
    const size_t n = std::min(name.size(), sizeof folded);
    // Folding before hashing is what makes "FragLimit" start at the slot where "fraglimit" was
    // stored.
    for (size_t i = 0; i < n; ++i) folded[i] = LowerAZ(name[i]);
    return std::hash<std::string_view>{}(std::string_view(folded, n)) ^ name.size();
  }

  // Folds only the second name, so the first must already be lower case. The sizes are compared
  // first, which also keeps the index within both names.
  static bool Folded(std::string_view lower, std::string_view name) {
    if (lower.size() != name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
      if (lower[i] != LowerAZ(name[i])) return false;
    return true;
  }

  // An empty view marks a free slot. The start must be a power of two above zero: doubling keeps
  // it one, while a size of zero would never grow.
  std::vector<std::string_view> Slots = std::vector<std::string_view>(16);
};

}  // namespace

// The span views a constant table that lives as long as the program, so callers may keep it.
std::span<const std::string_view> ServerVariables() { return Variables; }
std::span<const std::string_view> ServerCommands() { return Commands; }

bool IsServerVariable(std::string_view name) {
  // Built once, on the first call, and only read afterwards; the language makes that first
  // construction safe when several threads arrive together.
  static const TNameSet set(Variables);
  return !name.empty() && set.Contains(name);
}

bool IsServerCommand(std::string_view name) {
  static const TNameSet set(Commands);
  return !name.empty() && set.Contains(name);
}

namespace {

// A plain scan with SameName, without a set to build, for lists of a few names.
bool NamedIn(std::string_view name, std::span<const std::string_view> names) {
  return std::any_of(names.begin(), names.end(),
                     [name](std::string_view n) { return SameName(n, name); });
}

}  // namespace

// Measured on the server: each prints "NAME can be set only once." and keeps its first value.
bool IsSetOnceVariable(std::string_view name) {
  static constexpr std::string_view SetOnce[] = {
      "maxclients",        "master_advertise", "web_console", "wad_downloads", "max_transfers",
      "max_download_kbps", "log_scores",       "log_publish", "ssd_record",    "ssd_publish"};
  return NamedIn(name, SetOnce);
}

// An empty result means that no range is known for the name, not that its values are refused.
std::optional<TAcceptedRange> AcceptedRangeOf(std::string_view name) {
  if (SameName(name, "maxteams")) return TAcceptedRange{2, 4};
  if (SameName(name, "joinable_teams")) return TAcceptedRange{2, 15};
  return std::nullopt;
}

bool IsWriteProtected(std::string_view name) {
  return SameName(name, "cv_gmtime") || SameName(name, "cv_localtime");
}

bool IsGuardedVariable(std::string_view name) {
  // The middle test asks only whether a range exists, not whether some value lies in it:
  // "maxteams" is guarded whatever it is set to.
  return IsSetOnceVariable(name) || AcceptedRangeOf(name) || IsWriteProtected(name);
}

std::span<const TFlagVariable> FlagVariables() { return Flags; }

// Folds the name once and then compares exactly with each entry, so "SV_WeaponStay" gives word 1,
// bit 4. The result is a copy, but its Name still views the table's constant text.
std::optional<TFlagVariable> FlagVariableNamed(std::string_view name) {
  const std::string lower = LowerAZ(name);
  for (const TFlagVariable& flag : Flags)
    if (flag.Name == lower) return flag;
  return std::nullopt;
}

// Tries the three words in turn against FlagsWordName, so the spellings are kept in one place.
// Whole names are compared: "DMFLAGS2" does not stop at "dmflags" but gives 2, and "dmflags4"
// gives 0.
uint8_t FlagsWordNamed(std::string_view name) {
  const std::string lower = LowerAZ(name);
  for (uint8_t word = 1; word <= 3; ++word)
    if (FlagsWordName(word) == lower) return word;
  return 0;
}

std::string_view FlagsWordName(uint8_t word) {
  switch (word) {
    case 1:
      return "dmflags";
    case 2:
      return "dmflags2";
    // Takes 3 and any other number as well, so a 0 from FlagsWordNamed has to be ruled out before
    // it is passed here.
    default:
      return "dmflags3";
  }
}
