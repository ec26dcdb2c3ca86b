// Synthetic include trees: configuration files that execute each other, for the benchmark.
#pragma once

#include <string>

struct TTreeShape {
  int Files = 100;        // f0.cfg (the root) to f<Files-1>.cfg
  int FanOut = 8;         // file i executes files FanOut*i+1 to FanOut*i+FanOut
  int LinesPerFile = 99;  // content lines of each file, besides its "exec" lines
  bool CrLf = true;       // CR LF line ends, else bare LF
};

// A tree whose routing has about this many lines (one header and LinesPerFile lines a file).
TTreeShape ShapeForRoutingLines(int lines, bool crLf = true);

// Writes the tree into dir (which must end with a separator and exist) and returns the text
// of a configuration that executes its root by a relative path.
std::string WriteIncludeTree(const std::string& dir, const TTreeShape& shape);

// The same tree as C headers f0.h to f<Files-1>.h, each "exec fK.cfg" an #include "fK.h", for
// timing the C preprocessor on the same work; returns the text of a file that includes f0.h.
std::string WriteCTwin(const std::string& dir, const TTreeShape& shape);
