// Line-end kinds of a text, writing them back, and telling text from other files.
#include "core/text/ULineEnds.h"

#include <algorithm>

#include "core/text/ULineReader.h"

namespace {

// Of the first bytes this many; one in ten of them being control bytes is no text.
constexpr size_t BinarySample = size_t{64} << 10;
constexpr size_t BinaryShareDivisor = 10;

bool IsTextControl(unsigned char byte) {
  return byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f' || byte == 0x1A;
}

}  // namespace

TLineEnds LineEndsOf(std::string_view bytes, TLineEnd fallback) {
  size_t lf = 0, crLf = 0, cr = 0;
  for (size_t i = bytes.find_first_of("\r\n"); i != std::string_view::npos;
       i = bytes.find_first_of("\r\n", i + 1)) {
    if (bytes[i] == '\n') {
      ++lf;
    } else if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      ++crLf;
      ++i;
    } else {
      ++cr;
    }
  }
  TLineEnds ends;
  const size_t kinds = (lf > 0) + (crLf > 0) + (cr > 0);
  if (kinds == 0) {
    ends.Kind = fallback;
    return ends;
  }
  ends.Mixed = kinds > 1;
  if (crLf >= lf && crLf >= cr)
    ends.Kind = TLineEnd::CrLf;
  else if (lf >= cr)
    ends.Kind = TLineEnd::Lf;
  else
    ends.Kind = TLineEnd::Cr;
  return ends;
}

TLineEnd NativeLineEnd() {
#ifdef _WIN32
  return TLineEnd::CrLf;
#else
  return TLineEnd::Lf;
#endif
}

std::string WithLineEnds(std::string_view crLfText, TLineEnd kind) {
  if (kind == TLineEnd::CrLf) return std::string(crLfText);
  const char end = kind == TLineEnd::Lf ? '\n' : '\r';
  std::string text;
  text.reserve(crLfText.size());
  size_t from = 0;
  for (size_t at = crLfText.find("\r\n"); at != std::string_view::npos;
       at = crLfText.find("\r\n", from)) {
    text.append(crLfText, from, at - from).push_back(end);
    from = at + 2;
  }
  text.append(crLfText, from);
  return text;
}

bool LooksBinary(std::string_view bytes) {
  const std::string_view sample = bytes.substr(0, BinarySample);
  const size_t controls =
      static_cast<size_t>(std::count_if(sample.begin(), sample.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 && !IsTextControl(byte);
      }));
  return controls > 0 && controls * BinaryShareDivisor >= sample.size();
}

std::vector<uint32_t> LineStartsOf(std::string_view bytes) {
  bytes = bytes.substr(0, UINT32_MAX);
  std::vector<uint32_t> starts{0};
  // A line of a routing is some thirty bytes: room for that many is the usual need.
  starts.reserve(bytes.size() / 32 + 1);
  TLineBreaks breaks(bytes);
  for (size_t i = breaks.Next(0); i < bytes.size(); i = breaks.Next(i)) {
    i = AfterLineBreak(bytes, i);
    starts.push_back(static_cast<uint32_t>(i));
  }
  return starts;
}

size_t LineContentEnd(std::string_view bytes, const std::vector<uint32_t>& starts, size_t i) {
  if (i + 1 >= starts.size()) return std::min<size_t>(bytes.size(), UINT32_MAX);
  size_t end = starts[i + 1];
  if (end > starts[i] && bytes[end - 1] == '\n') --end;
  if (end > starts[i] && bytes[end - 1] == '\r') --end;
  return end;
}
