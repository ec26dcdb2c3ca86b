// Line-end kinds of a text, writing them back, and telling text from other files.
#include "core/text/ULineEnds.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

// Bit k: a line ends with byte block + k, an LF or a CR that no LF follows.
uint64_t LineEndMask(std::string_view bytes, size_t block) {
  const char* const data = bytes.data() + block;
  const size_t size = std::min<size_t>(64, bytes.size() - block);
  uint64_t lf = 0;
  uint64_t cr = 0;
#if defined(__SSE2__)
  if (size == 64) {
    const __m128i lfs = _mm_set1_epi8('\n');
    const __m128i crs = _mm_set1_epi8('\r');
    for (int part = 0; part < 4; ++part) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * part));
      lf |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, lfs))))
            << (16 * part);
      cr |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, crs))))
            << (16 * part);
    }
  } else
#endif
  {
    for (size_t k = 0; k < size; ++k) {
      if (data[k] == '\n') lf |= uint64_t{1} << k;
      if (data[k] == '\r') cr |= uint64_t{1} << k;
    }
  }
  // A CR at the block's last byte is followed by the next block's first.
  const bool lfNext = size == 64 && block + 64 < bytes.size() && data[64] == '\n';
  return lf | (cr & ~((lf >> 1) | (uint64_t{lfNext} << 63)));
}

}  // namespace

// The line ends found 64 bytes at a time. Room for a line of sixteen bytes on average is
// reserved, and so touched only as used: a routing's lines are some thirty.
std::vector<uint32_t> LineStartsOf(std::string_view bytes) {
  bytes = bytes.substr(0, UINT32_MAX);
  std::vector<uint32_t> starts;
  starts.reserve(bytes.size() / 16 + 1);
  starts.push_back(0);
  for (size_t block = 0; block < bytes.size(); block += 64)
    for (uint64_t ends = LineEndMask(bytes, block); ends != 0; ends &= ends - 1)
      starts.push_back(
          static_cast<uint32_t>(block + static_cast<size_t>(std::countr_zero(ends)) + 1));
  return starts;
}

size_t LineContentEnd(std::string_view bytes, const std::vector<uint32_t>& starts, size_t i) {
  if (i + 1 >= starts.size()) return std::min<size_t>(bytes.size(), UINT32_MAX);
  size_t end = starts[i + 1];
  if (end > starts[i] && bytes[end - 1] == '\n') --end;
  if (end > starts[i] && bytes[end - 1] == '\r') --end;
  return end;
}
