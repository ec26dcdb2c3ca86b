// Writes include trees whose lines mix what real server configurations hold: comments,
// "set" lines, bare cvars repeated across files, map rotation lines and indented commands.
#include "bench/UIncludeTree.h"

#include <algorithm>
#include <fstream>

TTreeShape ShapeForRoutingLines(int lines, bool crLf) {
  TTreeShape shape;
  shape.CrLf = crLf;
  shape.Files = std::max(1, lines / (shape.LinesPerFile + 1));
  return shape;
}

namespace {

// Content line j of file i; a vocabulary of 500 cvars makes later files override earlier ones.
std::string ContentLine(int file, int j) {
  const int n = file * 131 + j * 7;
  const std::string var = "sv_var" + std::to_string(n % 500);
  switch (j % 6) {
    case 0:
      return "// settings block " + std::to_string(j) + " of file " + std::to_string(file);
    case 1:
      return "set " + var + " \"value " + std::to_string(n) + "\"";
    case 2:
      return var + " " + std::to_string(n % 1000);
    case 3:
      return "addmap \"map" + std::to_string(n % 32) + "\"";
    case 4:
      return "  " + var + " \"indented value\"";
    default:
      return "maxplayers " + std::to_string(n % 64);
  }
}

// Writes the files of a tree; include(k) is the line that pulls in file k, extension the
// files' own.
template <typename Include>
void WriteFiles(const std::string& dir, const TTreeShape& shape, const std::string& extension,
                Include include) {
  const std::string end = shape.CrLf ? "\r\n" : "\n";
  const int fanOut = std::max(1, shape.FanOut);
  for (int i = 0; i < shape.Files; ++i) {
    std::string text;
    int child = fanOut * i + 1;
    const int lastChild = std::min(fanOut * i + fanOut, shape.Files - 1);
    const int every = std::max(1, shape.LinesPerFile / fanOut);
    for (int j = 0; j < shape.LinesPerFile; ++j) {
      text += ContentLine(i, j) + end;
      if ((j + 1) % every == 0 && child <= lastChild) text += include(child++) + end;
    }
    for (; child <= lastChild; ++child) text += include(child) + end;
    std::ofstream(dir + "f" + std::to_string(i) + extension, std::ios::binary) << text;
  }
}

}  // namespace

std::string WriteIncludeTree(const std::string& dir, const TTreeShape& shape) {
  WriteFiles(dir, shape, ".cfg", [](int k) { return "exec f" + std::to_string(k) + ".cfg"; });
  return "// benchmark tree\r\nexec f0.cfg\r\n";
}

std::string WriteCTwin(const std::string& dir, const TTreeShape& shape) {
  WriteFiles(dir, shape, ".h", [](int k) { return "#include \"f" + std::to_string(k) + ".h\""; });
  return "// benchmark tree\n#include \"f0.h\"\n";
}
