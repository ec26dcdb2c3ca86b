// vostrel-naive route FILE --doomdir DIR [--origin]: the routing of a tree of plain exec lines
// as the simplest program would make it (read each file whole, write each line with its depth),
// byte for byte what vostrel-cli route gives on the benchmark's trees. An anchor for the
// benchmark: what the routing costs without any of the tool's care.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string Out;
bool Origin = false;
std::string DoomDir;

void Put(const std::string& file, size_t line, int depth, const std::string& text) {
  if (Origin) Out += file + ":" + std::to_string(line) + ":";
  Out.append(2 * static_cast<size_t>(depth), ' ') += text;
  Out += '\n';
  if (Out.size() >= (1 << 20)) fwrite(Out.data(), 1, Out.size(), stdout), Out.clear();
}

void Route(const std::string& file, int depth) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream whole;
  whole << in.rdbuf();
  std::string line;
  for (size_t number = 1; std::getline(whole, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const size_t start = line.find_first_not_of(" \t");
    if (start != std::string::npos && line.compare(start, 4, "exec") == 0 &&
        (line[start + 4] == ' ' || line[start + 4] == '\t')) {
      const size_t name = line.find_first_not_of(" \t", start + 4);
      const std::string child = DoomDir + line.substr(name, line.find_first_of(" \t", name) - name);
      Put(file, number, depth + 1, "[" + child + "]");
      Route(child, depth + 1);
    } else {
      Put(file, number, depth, line);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || std::string(argv[1]) != "route" || std::string(argv[3]) != "--doomdir") {
    std::fprintf(stderr, "Usage: vostrel-naive route FILE --doomdir DIR [--origin]\n");
    return 2;
  }
  DoomDir = argv[4];
  if (DoomDir.back() != '/') DoomDir += '/';
  Origin = argc > 5 && std::string(argv[5]) == "--origin";
  std::string header = "[";
  header.append(argv[2]) += ']';
  Put(argv[2], 0, 0, header);
  Route(argv[2], 0);
  fwrite(Out.data(), 1, Out.size(), stdout);
  return 0;
}
