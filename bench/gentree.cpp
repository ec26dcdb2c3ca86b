// vostrel-gentree DIR FILES FANOUT LINES [crlf|lf]: writes an include tree and top.cfg to DIR,
// and its C twin (f*.h and top.h) for timing the C preprocessor on the same work.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "bench/UIncludeTree.h"

int main(int argc, char** argv) {
  if (argc < 5 || argc > 6) {
    std::cerr << "Usage: vostrel-gentree DIR FILES FANOUT LINES [crlf|lf]\n";
    return 2;
  }
  std::string dir = argv[1];
  if (dir.back() != '/' && dir.back() != '\\') dir += '/';
  std::filesystem::create_directories(dir);
  TTreeShape shape;
  shape.Files = std::atoi(argv[2]);
  shape.FanOut = std::atoi(argv[3]);
  shape.LinesPerFile = std::atoi(argv[4]);
  shape.CrLf = argc < 6 || std::string(argv[5]) != "lf";
  std::ofstream(dir + "top.cfg", std::ios::binary) << WriteIncludeTree(dir, shape);
  std::ofstream(dir + "top.h", std::ios::binary) << WriteCTwin(dir, shape);
  return 0;
}
