// vostrel-randtree DIR SEED: writes a random tree of configurations to DIR, top.cfg first, for
// comparing two builds byte for byte. Its lines are those operators write and those that test
// the edges: settings in every form, repeated keys in any letter case, flags words and flag
// variables, comments alone and after a command, blank and white-space lines, ";" lines, exec
// lines to later files, to missing files and to the file itself, lines that do more than exec,
// aliases defined, run and removed, maps and queries; CR LF, LF and lone CR line ends mixed.
// Some trees hold a file of a few MiB. The same arguments always give the same bytes.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

std::string Name(int file) { return file == 0 ? "top.cfg" : "f" + std::to_string(file) + ".cfg"; }

struct TTree {
  std::mt19937 Random;
  int Files = 0;
  bool Aliases = false;

  std::string Number(unsigned range) { return std::to_string(Random() % range); }

  // A file executed from file `file`: a later one, a missing one, or the file itself.
  std::string Target(int file) {
    const unsigned pick = Random() % 10;
    if (pick == 0) return "missing" + Number(4) + ".cfg";
    if (pick == 1) return Name(file);
    if (file + 1 >= Files) return "missing" + Number(4) + ".cfg";
    return Name(file + 1 + static_cast<int>(Random() % static_cast<unsigned>(Files - file - 1)));
  }

  std::string Line(int file, int& execs) {
    unsigned kind = Random() % (Aliases ? 30 : 25);
    if (kind >= 20 && kind < 25 && execs-- <= 0) kind = 0;
    switch (kind) {
      case 0:
        return "set sv_a" + Number(30) + " " + Number(9);
      case 1:
        return "SV_A" + Number(30) + " \"x y\"";
      case 2:
        return "fraglimit " + Number(50) + " // trailing";
      case 3:
        return "  timelimit " + Number(30);
      case 4:
        return "// comment " + Number(99);
      case 5:
        return "";
      case 6:
        return " \t ";
      case 7:
        return "\tdmflags " + Number(100000);
      case 8:
        return "DMFLAGS2 " + Number(100000);
      case 9:
        return "sv_weaponstay " + Number(2);
      case 10:
        return "sv_itemrespawn " + Number(2);
      case 11:
        return "addmap map0" + Number(9);
      case 12:
        return "maxplayers " + Number(32) + "; skill " + Number(5);
      case 13:
        return ";";
      case 14:
        return "set";
      case 15:
        return "sv_hostname \"e\\\"q " + Number(9) + "\"";
      case 16:
        return "fraglimit";
      case 17:
        return "unknown_" + Number(9) + " 1";
      case 18:
        return "[h" + Number(3) + "]";
      case 19:
        return "echo hi";
      case 20:
        return "exec " + Target(file);
      case 21:
        return "exec " + Target(file) + " " + Target(file);
      case 22:
        return "exec \"" + Target(file) + "\" ; fraglimit " + Number(9);
      case 23:
        return "EXEC " + Target(file) + " // c";
      case 24:
        return "  exec " + Target(file);
      case 25:
        return "alias a" + Number(6) + " \"fraglimit " + Number(9) + "\"";
      case 26:
        return "a" + Number(6);
      case 27:
        return "alias a" + Number(6) + " \"exec " + Target(file) + "\"";
      case 28:
        return "alias a" + Number(6);
      default:
        return "a" + Number(6) + "; timelimit " + Number(9);
    }
  }

  std::string Text(int file, size_t size) {
    const char* const ends[] = {"\r\n", "\r\n", "\r\n", "\n", "\r"};
    int execs = 1 + static_cast<int>(Random() % 4);
    std::string text;
    while (text.size() < size) text += Line(file, execs) + ends[Random() % 5];
    if (Random() % 2) text += Line(file, execs);
    return text;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vostrel-randtree DIR SEED\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  TTree tree{std::mt19937(static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10))), 0, false};
  tree.Files = 1 + static_cast<int>(tree.Random() % 8);
  tree.Aliases = tree.Random() % 3 == 0;
  const bool large = tree.Random() % 8 == 0;
  for (int file = 0; file < tree.Files; ++file) {
    size_t size = 50 + tree.Random() % 4000;
    if (large && file == tree.Files - 1) size = (1 + tree.Random() % 3) << 20;
    std::ofstream(dir / Name(file), std::ios::binary) << tree.Text(file, size);
  }
  return 0;
}
