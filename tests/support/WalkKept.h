// The lines that DeleteDoubles's walk keeps, as it codes each line itself or with every line
// read in full: the quick path must decide as the full reading does.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/effective/UDoublesWalk.h"
#include "core/effective/ULineCode.h"
#include "core/text/UCustomString.h"

// The numbers of the lines that stay, from the last line up; with fullReading, every line but
// a routing mark is read in full.
inline std::vector<size_t> WalkKept(std::string_view text, bool fullReading) {
  const std::vector<std::string_view> lines = SplitLines(text);
  TDoublesWalk walk(text, false);
  std::vector<size_t> kept;
  for (size_t i = lines.size(); i-- > 0;) {
    const std::string_view line = lines[i];
    const size_t mark = MarkStart(line);
    TLineCode code{TLineCode::Read};
    if (mark != std::string_view::npos)
      code = {TLineCode::Mark, walk.IdOf(TKeySpace::Mark, line.substr(mark))};
    if (fullReading ? walk.KeepsCoded(code, line, i, kept.empty())
                    : walk.Keeps(line, i, kept.empty()))
      kept.push_back(i);
  }
  return kept;
}
