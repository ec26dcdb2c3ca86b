// vostrel-launchtree DIR SEED: writes a random launch to DIR for comparing two builds of values
// and check byte for byte: top.cfg and the files it executes, a small DOOM folder (an IWAD and a
// PWAD with a few maps, one of them with empty lumps) and args.txt, the server arguments to pass
// after "--", one a line. Its lines hold what the server's execution treats apart: set and bare
// settings in any letter case, toggle, the variables set only once, clamped and refused values,
// flags words and flag variables, aliases that run, nest and redefine themselves, exec to later,
// missing and the same files, ";" lines, trailing comments, quotes with escapes and unclosed
// ones, maps added, cleared and missing; and the bytes: byte-order marks, lone CRs, NULs, lines
// longer than the server reads, CR LF and LF. The same arguments always give the same bytes.
// vostrel-launchtree --wad FILE MAPS: writes only an IWAD of MAP01 to MAPnn (at most 99), for
// the benchmark's launch that reads a WAD.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string Name(int file) {
  if (file == 0) return "top.cfg";
  std::string name = "f";
  name.append(std::to_string(file)).append(".cfg");
  return name;
}

const char* const Variables[] = {
    "maxclients",     "maxplayers",     "minplayers",       "skill",
    "timelimit",      "teamdamage",     "sv_gravity",       "sv_aircontrol",
    "maxteams",       "joinable_teams", "gametype",         "maxlives",
    "spam_limit",     "spam_window",    "master_advertise", "web_console",
    "wad_downloads",  "log_publish",    "cv_gmtime",        "removebotswhenhumans",
    "fraglimit",      "hostname",       "rcon_password",    "sv_infiniteammo",
    "sv_instagib",    "sv_vampire",     "sv_weapondrop",    "dmflags",
    "dmflags2",       "dmflags3",       "sv_weaponstay",    "sv_ammomultiplier",
    "sv_info_caching"};

const char* const Values[] = {
    "0",    "1",    "2",     "4",   "5",     "-3",  "99", "200",    "0x10",       "010",     "1.5",
    "2.75", "\"\"", "\"7\"", "abc", "12abc", "1e3", " 3", "100000", "4294967295", "\"a b\"", "-1"};

struct TTree {
  std::mt19937 Random;
  int Files = 0;

  unsigned Pick(unsigned range) { return Random() % range; }
  std::string Number(unsigned range) { return std::to_string(Pick(range)); }
  std::string Variable() {
    std::string name = Variables[Pick(std::size(Variables))];
    if (Pick(6) == 0)
      for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return name;
  }
  std::string Value() { return Values[Pick(std::size(Values))]; }

  std::string Target(int file) {
    // A file that executes itself runs until the bytes read reach their bound: rarely.
    const unsigned pick = Pick(40);
    if (pick < 4 || (pick > 4 && file + 1 >= Files)) return "missing" + Number(3) + ".cfg";
    if (pick == 4) return Name(file);
    return Name(file + 1 + static_cast<int>(Pick(static_cast<unsigned>(Files - file - 1))));
  }

  std::string Command(int file, int& execs) {
    switch (Pick(24)) {
      case 0:
        return "set " + Variable() + " " + Value();
      case 1:
      case 2:
        return Variable() + " " + Value();
      case 3:
        return "toggle " + Variable();
      case 4:
        return "set vs_k" + Number(40) + " \"v " + Number(99) + "\"";
      case 5:
        return "Vs_K" + Number(40) + " " + Number(9);
      case 6:
        return "addmap MAP0" + Number(6);
      case 7:
        return Pick(4) == 0 ? "clearmaplist" : "addmap e1m" + Number(4);
      case 8:
        return "alias a" + Number(5) + " \"" + Variable() + " " + Number(9) + "; a" + Number(5) +
               "\"";
      case 9:
        return "a" + Number(5);
      case 10:
        return Pick(3) == 0 ? "alias a" + Number(5) : "alias a" + Number(5) + " \"exec f1.cfg\"";
      case 11:
        if (execs-- > 0) return "exec " + Target(file);
        return "map MAP0" + Number(4);
      case 12:
        return "set";
      case 13:
        return "set vs_q \"quote \\\" and \\\\ inside\"";
      case 14:
        return "hostname \"open quote";
      case 15:
        return "unknown_" + Number(5) + " 1";
      case 16:
        return Variable();
      case 17:
        return "kick";
      case 18:
        return "exec";
      case 19:
        return "sv_vampire " + Number(2) + "; sv_weapondrop " + Number(2);
      case 20:
        return "\"" + Variable() + "\" \"" + Number(30) + "\"";
      case 21:
        return "echo a//b";
      case 22:
        return "addmap";
      default:
        return "rcon_password " + std::string(Pick(2) ? "changeme" : "s3cr3t");
    }
  }

  std::string Line(int file, int& execs) {
    switch (Pick(40)) {
      case 0:
        return "// comment " + Number(99);
      case 1:
        return "";
      case 2:
        return " \t ";
      case 3:
        return Command(file, execs) + "; " + Command(file, execs);
      case 4:
        return Command(file, execs) + " // trailing";
      case 5:
        return "\t" + Command(file, execs);
      case 6:
        return Command(file, execs) + "\r" + Command(file, execs);  // a lone CR
      case 7:
        return Pick(30) == 0 ? std::string(1, '\0') + "fraglimit 9"
                             : Command(file, execs) + std::string(1, '\0') + "fraglimit 9";
      case 8:
        return "\xEF\xBB\xBF" + Command(file, execs);
      case 9:
        if (Pick(4) == 0)
          return "set vs_long \"" + std::string(4080 + Pick(40), 'x') + "\"; fraglimit 7";
        [[fallthrough]];
      default:
        return Command(file, execs);
    }
  }
};

void Put32(std::string& bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
}

// A WAD with the given maps; the last one's lumps are empty when emptyLast.
std::string Wad(const char* kind, const std::vector<std::string>& maps, bool emptyLast) {
  static const char* const Lumps[] = {"THINGS",   "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
                                      "SSECTORS", "NODES",    "SECTORS",  "REJECT",   "BLOCKMAP"};
  std::string data;
  std::string directory;
  const auto entry = [&directory](uint32_t offset, uint32_t size, const std::string& name) {
    Put32(directory, offset);
    Put32(directory, size);
    char padded[8] = {};
    name.copy(padded, sizeof padded);
    directory.append(padded, sizeof padded);
  };
  uint32_t count = 0;
  for (size_t m = 0; m < maps.size(); ++m) {
    entry(12, 0, maps[m]);
    ++count;
    for (const char* lump : Lumps) {
      const uint32_t size = emptyLast && m + 1 == maps.size() ? 0 : 4;
      entry(static_cast<uint32_t>(12 + data.size()), size, lump);
      data.append(size, 'x');
      ++count;
    }
  }
  std::string bytes = kind;
  Put32(bytes, count);
  Put32(bytes, static_cast<uint32_t>(12 + data.size()));
  return bytes + data + directory;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string_view(argv[1]) == "--wad") {
    std::vector<std::string> maps;
    for (int n = 1; n <= std::min(99, std::atoi(argv[3])); ++n)
      maps.push_back((n < 10 ? "MAP0" : "MAP") + std::to_string(n));
    std::ofstream(argv[2], std::ios::binary) << Wad("IWAD", maps, false);
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: vostrel-launchtree DIR SEED, or --wad FILE MAPS\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  TTree tree;
  tree.Random.seed(static_cast<unsigned>(std::stoul(argv[2])));
  tree.Files = 1 + static_cast<int>(tree.Pick(8));
  for (int file = 0; file < tree.Files; ++file) {
    const bool crlf = tree.Pick(2) == 0;
    const int lines = static_cast<int>(tree.Pick(file == 0 ? 120 : 60));
    int execs = 3;
    std::string text = tree.Pick(5) == 0 ? "\xEF\xBB\xBF" : "";
    for (int i = 0; i < lines; ++i) text += tree.Line(file, execs) + (crlf ? "\r\n" : "\n");
    if (tree.Pick(4) == 0) text += tree.Line(file, execs);  // no line end at the end
    std::ofstream(dir / Name(file), std::ios::binary) << text;
  }
  std::ofstream(dir / "doom2.wad", std::ios::binary)
      << Wad("IWAD", {"MAP01", "MAP02", "MAP03", "MAP04"}, false);
  std::ofstream(dir / "extra.wad", std::ios::binary)
      << Wad("PWAD", {"MAP05", "E1M1", "MAP03"}, tree.Pick(2) == 0);
  // The launch: no arguments, or WADs and "+" arguments.
  std::ofstream args(dir / "args.txt", std::ios::binary);
  if (tree.Pick(3) != 0) {
    if (tree.Pick(4) != 0) args << "-iwad\ndoom2.wad\n";
    if (tree.Pick(2) == 0) args << "-file\nextra.wad\n";
    if (tree.Pick(2) == 0) args << "+maxclients\n" << tree.Number(30) << "\n";
    if (tree.Pick(2) == 0) args << "+set\nvs_k1\n9\n";
    if (tree.Pick(3) == 0) args << "+map\nMAP0" << tree.Number(7) << "\n";
    if (tree.Pick(3) == 0) args << "+skill\n" << tree.Number(7) << "\n";
    if (tree.Pick(4) == 0) args << "+bogus\n";
  }
  return 0;
}
