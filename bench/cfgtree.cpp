// vostrel-cfgtree DIR FILES LINES [crlf|lf]: writes a tree of server configurations as
// operators write them to DIR: top.cfg executes f0.cfg, and file i executes files 8i+1 to 8i+8
// among its LINES lines. In every 48 lines: 8 comments and blank lines (a sixth), 12 `set`
// lines of a few hundred keys that later files set again (a quarter), 3 lines of two commands
// joined by `;` and 3 with a trailing `// comment` (a sixteenth each), the rest bare settings
// and map lines; an eighth of the lines are indented with spaces and an eighth start with a tab.
// Nothing defines an alias or loads a WAD. The same arguments always give the same bytes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Settings of the server that configurations set over and over, with the range of their values.
struct TSetting {
  const char* Name;
  int Range;
};
constexpr TSetting Settings[] = {
    {"fraglimit", 100},
    {"timelimit", 60},
    {"maxplayers", 32},
    {"maxclients", 64},
    {"skill", 5},
    {"gametype", 7},
    {"teamdamage", 2},
    {"sv_gravity", 1200},
    {"sv_aircontrol", 10},
    {"sv_itemrespawn", 2},
    {"sv_weaponstay", 2},
    {"sv_forcerespawn", 2},
    {"sv_maxclientsperip", 4},
    {"sv_vote_limit", 10},
    {"sv_vote_timeout", 60},
    {"sv_respawnprotect", 2},
    {"sv_intermissiontime", 30},
    {"overtime", 2},
    {"killlimit", 200},
    {"maxlives", 10},
    {"minplayers", 8},
    {"spam_limit", 20},
    {"spam_window", 30},
    {"sv_splashfactor", 3},
    {"item_respawn_time", 60},
    {"warmup_timelimit", 10},
    {"sv_nojump", 2},
    {"sv_nofreelook", 2},
    {"sv_infiniteammo", 2},
    {"sv_samelevel", 2},
};
constexpr int SettingCount = sizeof Settings / sizeof Settings[0];

constexpr const char* Words[] = {"duel",   "weekend",   "league",      "old rules",
                                 "tested", "see forum", "coop nights", "clan war"};

// The kind of each of the 48 lines of a block: Comment, Blank, Set, Joined, Trailing,
// Value (a bare setting), Map.
constexpr char Block[] = "SVCSVMVJVSBVSCVTSVMSVCVBJVSVMSTVCSVSBVMVJCVSVTVS";
static_assert(sizeof Block == 49);

uint32_t Mix(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  return x ^ (x >> 16);
}

std::string Value(uint32_t n) {
  const TSetting& s = Settings[n % SettingCount];
  return std::string(s.Name) + " " + std::to_string((n >> 8) % s.Range);
}

std::string Line(int file, int j) {
  const uint32_t n = Mix(static_cast<uint32_t>(file) * 100003U + static_cast<uint32_t>(j));
  const char kind = Block[j % 48];
  std::string text;
  switch (kind) {
    case 'C':
      text = "// " + std::string(Words[n % 8]) + ": settings of block " + std::to_string(j / 48);
      break;
    case 'B':
      return "";
    case 'S':
      text = "set vs_key" + std::to_string(n % 480) + " \"" + Words[(n >> 9) % 8] + " " +
             std::to_string((n >> 12) % 1000) + "\"";
      break;
    case 'J':
      text = Value(n) + "; " + Value(n >> 5);
      break;
    case 'T':
      text = Value(n) + " // " + Words[(n >> 20) % 8];
      break;
    case 'M':
      text = "addmap MAP" + std::to_string(10 + n % 22);
      break;
    default:
      text = Value(n);
      break;
  }
  switch ((n >> 24) % 8) {
    case 0:
      return "  " + text;
    case 1:
      return "\t" + text;
    default:
      return text;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    std::fprintf(stderr, "Usage: vostrel-cfgtree DIR FILES LINES [crlf|lf]\n");
    return 2;
  }
  std::string dir = argv[1];
  if (dir.back() != '/') dir += '/';
  std::filesystem::create_directories(dir);
  const int files = std::atoi(argv[2]);
  const int lines = std::atoi(argv[3]);
  const std::string end = argc == 5 && std::string(argv[4]) == "lf" ? "\n" : "\r\n";
  std::ofstream(dir + "top.cfg", std::ios::binary) << "// server" << end << "exec f0.cfg" << end;
  for (int i = 0; i < files; ++i) {
    std::string text;
    int child = 8 * i + 1;
    const int last = std::min(8 * i + 8, files - 1);
    const int every = std::max(1, lines / 8);
    for (int j = 0; j < lines; ++j) {
      text += Line(i, j) + end;
      if ((j + 1) % every == 0 && child <= last)
        text += "exec f" + std::to_string(child++) + ".cfg" + end;
    }
    for (; child <= last; ++child) text += "exec f" + std::to_string(child) + ".cfg" + end;
    std::ofstream(dir + "f" + std::to_string(i) + ".cfg", std::ios::binary) << text;
  }
  return 0;
}
