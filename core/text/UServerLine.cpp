// The server's reading of a line: the one place that splits commands, words and comments.
#include "core/text/UServerLine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <limits>

#include "core/text/UServerFacts.h"

namespace {

bool IsCommentStart(std::string_view line, size_t p) {
  return line[p] == '/' && p + 1 < line.size() && line[p + 1] == '/';
}

// The bytes that may end an unquoted word: white space, a quote, ";" and "/" (the start of a
// comment when another follows). One table look-up per byte of a word.
constexpr std::array<bool, 256> MayEndWord = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c <= 32; ++c) table[c] = true;
  table['"'] = table[';'] = table['/'] = true;
  return table;
}();

bool EndsUnquotedWord(std::string_view line, size_t p) {
  const char c = line[p];
  return MayEndWord[static_cast<unsigned char>(c)] && (c != '/' || IsCommentStart(line, p));
}

size_t SkipSpace(std::string_view line, size_t p) {
  while (p < line.size() && IsServerSpace(line[p])) ++p;
  return p;
}

}  // namespace

void TServerLine::Read(std::string_view line) {
  Text = line;
  CommandList.clear();
  WordList.clear();
  Comment = line.size();
  TServerCommand command;
  const auto endCommand = [&] {
    if (command.WordCount > 0) CommandList.push_back(command);
    command = TServerCommand{};
    command.FirstWord = WordList.size();
  };
  for (size_t p = SkipSpace(line, 0); p < line.size(); p = SkipSpace(line, p)) {
    if (line[p] == ';') {
      endCommand();
      ++p;
      continue;
    }
    if (IsCommentStart(line, p)) {
      Comment = p;
      break;
    }
    TServerWord word;
    word.Begin = p;
    if (line[p] == '"') {
      word.Quoted = true;
      word.ValueBegin = ++p;
      while (p < line.size() && line[p] != '"') {
        if (line[p] == '\\' && p + 1 < line.size() && (line[p + 1] == '"' || line[p + 1] == '\\')) {
          word.Escaped = true;
          ++p;
        }
        ++p;
      }
      word.ValueEnd = p;
      if (p < line.size()) ++p;  // the closing quote
    } else {
      word.ValueBegin = p;
      while (p < line.size() && !EndsUnquotedWord(line, p)) ++p;
      word.ValueEnd = p;
    }
    word.End = p;
    if (command.WordCount++ == 0) command.Begin = word.Begin;
    command.End = word.End;
    WordList.push_back(word);
  }
  endCommand();
}

std::span<const TServerWord> TServerLine::Words(const TServerCommand& command) const {
  return std::span<const TServerWord>(WordList).subspan(command.FirstWord, command.WordCount);
}

std::string_view TServerLine::Raw(const TServerWord& word) const {
  return Text.substr(word.ValueBegin, word.ValueEnd - word.ValueBegin);
}

std::string TServerLine::Value(const TServerWord& word) const {
  const std::string_view raw = Raw(word);
  if (!word.Escaped) return std::string(raw);
  std::string value;
  value.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\\' && i + 1 < raw.size() && (raw[i + 1] == '"' || raw[i + 1] == '\\')) ++i;
    value += raw[i];
  }
  return value;
}

bool TServerLine::NameIs(const TServerWord& word, std::string_view name) const {
  return word.Escaped ? SameName(Value(word), name) : SameName(Raw(word), name);
}

namespace {

#if defined(__SSE2__)
// The bytes of a line of at most 64 that a reading looks for, a bit each, none past the line.
struct TLineBits {
  uint64_t Space = 0;  // white space
  uint64_t Quote = 0;
  uint64_t Backslash = 0;
  uint64_t Semicolon = 0;
  uint64_t Slash = 0;
};

// Read from memory that holds 64 bytes from the line's start.
TLineBits BitsOf(const char* data, size_t size) {
  const __m128i space = _mm_set1_epi8(32);
  const auto is = [](__m128i x, char c) { return _mm_cmpeq_epi8(x, _mm_set1_epi8(c)); };
  TLineBits bits;
  // Only the sixteen-byte parts that hold the line.
  const size_t parts = (size + 15) / 16;
  for (size_t part = 0; part < parts; ++part) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * part));
    const auto mask = [&](__m128i m) {
      return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(m))) << (16 * part);
    };
    bits.Space |= mask(_mm_cmpeq_epi8(_mm_max_epu8(x, space), space));
    bits.Quote |= mask(is(x, '"'));
    bits.Backslash |= mask(is(x, '\\'));
    bits.Semicolon |= mask(is(x, ';'));
    bits.Slash |= mask(is(x, '/'));
  }
  const uint64_t line = size < 64 ? ~(~uint64_t{0} << size) : ~uint64_t{0};
  bits.Space &= line;
  bits.Quote &= line;
  bits.Backslash &= line;
  bits.Semicolon &= line;
  bits.Slash &= line;
  return bits;
}

// Each bit of the answer is set when the bits of x at and below it hold an odd number of ones.
uint64_t PrefixParity(uint64_t x) {
  x ^= x << 1;
  x ^= x << 2;
  x ^= x << 4;
  x ^= x << 8;
  x ^= x << 16;
  return x ^ (x << 32);
}

// The bits below a place of 0 to 64.
uint64_t BitsBelow(size_t at) { return at < 64 ? ~(~uint64_t{0} << at) : ~uint64_t{0}; }

// Where the words and quotes of a short line end, for a reading a word at a time.
struct TLineMasks {
  uint64_t Space = 0;      // white space
  uint64_t EndsWord = 0;   // what may end an unquoted word, and every place past the line
  uint64_t EndsQuote = 0;  // a quote or a backslash, and every place past the line
};

TLineMasks MasksOf(const TLineBits& bits, size_t size) {
  const uint64_t past = size < 64 ? ~uint64_t{0} << size : 0;
  return {bits.Space, bits.Space | bits.Quote | bits.Semicolon | bits.Slash | past,
          bits.Quote | bits.Backslash | past};
}

// The first place at or after p flagged in the mask; 64 when none.
size_t NextFlag(uint64_t mask, size_t p) {
  if (p >= 64) return 64;
  const uint64_t ahead = mask & (~uint64_t{0} << p);
  return ahead ? static_cast<size_t>(std::countr_zero(ahead)) : 64;
}

// Where a short line's words and quotes end, from bit masks of its bytes.
struct TMaskScan {
  TLineMasks Masks;
  size_t WordStart(size_t p) const { return NextFlag(~Masks.Space, p); }
  size_t WordStop(size_t p) const { return NextFlag(Masks.EndsWord, p); }
  size_t QuoteStop(size_t p) const { return NextFlag(Masks.EndsQuote, p); }
};
#endif

// Where any line's words and quotes end, byte by byte.
struct TByteScan {
  std::string_view Line;
  size_t WordStart(size_t p) const { return SkipSpace(Line, p); }
  size_t WordStop(size_t p) const {
    while (p < Line.size() && !MayEndWord[static_cast<unsigned char>(Line[p])]) ++p;
    return p;
  }
  size_t QuoteStop(size_t p) const {
    while (p < Line.size() && Line[p] != '"' && Line[p] != '\\') ++p;
    return p;
  }
};

// Adds a word to the command being read, or to a new one when none is (at the line's start, after
// a ";"); false when the line holds more commands than a simple line keeps.
bool AddWord(TSimpleLine& simple, TSimpleCommand*& command, const char* begin, size_t size) {
  if (!command) {
    if (simple.Count == TSimpleLine::MostCommands) return false;
    command = &simple.Commands[simple.Count++];
    command->Count = 0;
  }
  if (command->Count < 3) {
    command->Begin[command->Count] = begin;
    command->Size[command->Count] = size;
  }
  ++command->Count;
  return true;
}

// The commands of a simple line as TServerLine::Read splits them; the scan finds where the next
// word starts, and the next byte from a place that may end an unquoted or a quoted word.
template <typename Scan>
bool ReadSimpleWords(std::string_view line, size_t from, TSimpleLine& simple, const Scan& scan) {
  const size_t size = line.size();
  simple.Count = 0;
  TSimpleCommand* command = nullptr;  // the one being read; none after a ";"
  for (size_t p = scan.WordStart(from); p < size; p = scan.WordStart(p)) {
    const char c = line[p];
    size_t begin = p;
    size_t end = p;
    if (c == ';') {
      command = nullptr;  // a command without words is none
      ++p;
      continue;
    }
    if (c == '/' && p + 1 < size && line[p + 1] == '/') break;  // the rest is a comment
    if (c == '"') {
      begin = p + 1;
      end = scan.QuoteStop(begin);
      for (; end < size && line[end] == '\\'; end = scan.QuoteStop(end + 1))
        if (end + 1 < size && (line[end + 1] == '"' || line[end + 1] == '\\')) return false;
      end = std::min(end, size);
      p = end < size ? end + 1 : size;  // past the closing quote
    } else {
      // A slash ends the word only as the start of a comment.
      end = scan.WordStop(p + 1);
      while (end < size && line[end] == '/' && !(end + 1 < size && line[end + 1] == '/'))
        end = scan.WordStop(end + 1);
      end = std::min(end, size);
      p = end;
    }
    if (!AddWord(simple, command, line.data() + begin, end - begin)) return false;
  }
  return true;
}

#if defined(__SSE2__)
// A short line from the bit masks of its bytes, all its words at once: a quote opens where the
// quotes before it are even in number, and runs to the next one; a comment starts at the first
// "//" outside quotes; the other words are the runs of bytes that are neither white space, ";"
// nor quoted. A line with a backslash inside quotes, which may escape a quote, is read a word
// at a time.
bool ReadSimpleBits(std::string_view line, size_t from, TSimpleLine& simple,
                    const TLineBits& bits) {
  const size_t size = line.size();
  const uint64_t read = BitsBelow(size) & ~BitsBelow(from);
  uint64_t quote = bits.Quote & read;
  uint64_t odd = PrefixParity(quote);  // at an opening quote and inside its word
  const uint64_t comment = bits.Slash & (bits.Slash >> 1) & ~odd & read;
  const size_t end = comment ? static_cast<size_t>(std::countr_zero(comment)) : size;
  const uint64_t kept = read & BitsBelow(end);
  if (bits.Backslash & odd & kept)
    return ReadSimpleWords(line, from, simple, TMaskScan{MasksOf(bits, size)});
  quote &= kept;
  odd &= kept;
  const uint64_t opens = quote & odd;
  const uint64_t plain = kept & ~(bits.Space | bits.Semicolon | quote | odd);
  const uint64_t semicolons = bits.Semicolon & kept & ~odd;
  simple.Count = 0;
  TSimpleCommand* command = nullptr;
  for (uint64_t starts = (plain & ~(plain << 1)) | opens | semicolons; starts != 0;
       starts &= starts - 1) {
    const auto at = static_cast<size_t>(std::countr_zero(starts));
    const uint64_t after = ~uint64_t{0} << at << 1;
    if ((semicolons >> at) & 1) {
      command = nullptr;  // a command without words is none
      continue;
    }
    size_t begin = at;
    size_t stop = end;
    if ((opens >> at) & 1) {
      ++begin;
      if (const uint64_t closing = quote & after)
        stop = static_cast<size_t>(std::countr_zero(closing));
    } else if (const uint64_t past = ~plain & after) {
      stop = std::min(end, static_cast<size_t>(std::countr_zero(past)));
    }
    if (!AddWord(simple, command, line.data() + begin, stop - begin)) return false;
  }
  return true;
}
#endif

}  // namespace

bool ReadSimpleLine(std::string_view line, size_t from, TSimpleLine& simple, const char* readable) {
#if defined(__SSE2__)
  // A short line is read from bit masks of its bytes, not byte by byte.
  if (line.size() <= 64) {
    if (readable && readable - line.data() >= 64)
      return ReadSimpleBits(line, from, simple, BitsOf(line.data(), line.size()));
    char padded[64] = {};
    if (!line.empty()) std::memcpy(padded, line.data(), line.size());
    return ReadSimpleBits(line, from, simple, BitsOf(padded, line.size()));
  }
#else
  (void)readable;
#endif
  return ReadSimpleWords(line, from, simple, TByteScan{line});
}

// Most lines begin with a byte that no comment line begins with: they cost one test.
bool IsCommentLine(std::string_view line) {
  if (line.empty() || !(IsServerSpace(line[0]) || line[0] == '/')) return false;
  const size_t p = SkipSpace(line, 0);
  return p < line.size() && IsCommentStart(line, p);
}

bool IsBlankLine(std::string_view line) { return SkipSpace(line, 0) == line.size(); }

namespace {

// Where a word of lower-case letters next appears in a text, in any letter case. Setting bit
// 5 folds exactly the letters A to Z to a to z (no other byte becomes one). Sixteen places at
// a time (eight without SSE2) are tested for two rare letters of the word, those at `pair`
// ("xe" of "exec", "ia" of "alias"); only the places that hold both are checked in full.
template <size_t N>
size_t FindFoldedWord(std::string_view text, size_t from, const char (&word)[N], size_t pair) {
  constexpr size_t Length = N - 1;
  static_assert(Length >= 2);
  const char* const data = text.data();
  const auto wordAt = [&](size_t i) {
    for (size_t k = 0; k < Length; ++k)
      if ((data[i + k] | 0x20) != word[k]) return false;
    return true;
  };
  size_t i = from;
  // Each step tests the places i to i + Step - 1, reading up to i + Step + Length - 1.
#if defined(__SSE2__)
  constexpr size_t Step = 16;
  const __m128i fold = _mm_set1_epi8(0x20);
  const __m128i first = _mm_set1_epi8(word[pair]);
  const __m128i second = _mm_set1_epi8(word[pair + 1]);
  const auto places = [&](size_t at) {
    const auto load = [&](size_t k) {
      return _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + k)), fold);
    };
    const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(load(at + pair), first),
                                       _mm_cmpeq_epi8(load(at + pair + 1), second));
    return static_cast<uint32_t>(_mm_movemask_epi8(both));
  };
#else
  constexpr size_t Step = 8;
  constexpr uint64_t Ones = 0x0101010101010101ull;
  constexpr uint64_t Highs = 0x8080808080808080ull;
  // A byte of (w | 0x20..) ^ L.. is zero exactly where w holds the letter L in either case;
  // the test may flag a place too many, never one too few.
  const auto holds = [&](size_t at, char letter) {
    uint64_t x;
    std::memcpy(&x, data + at, 8);
    const uint64_t v = (x | (Ones * 0x20)) ^ (Ones * static_cast<unsigned char>(letter));
    return (v - Ones) & ~v & Highs;
  };
  const auto places = [&](size_t at) {
    return holds(at + pair, word[pair]) & holds(at + pair + 1, word[pair + 1]);
  };
#endif
  for (; i + Step + Length - 1 <= text.size(); i += Step) {
    if (places(i) == 0) continue;
    for (size_t k = i; k < i + Step; ++k)
      if (wordAt(k)) return k;
  }
  for (; i + Length <= text.size(); ++i)
    if (wordAt(i)) return i;
  return std::string_view::npos;
}

}  // namespace

size_t FindExecWord(std::string_view text, size_t from) {
  return FindFoldedWord(text, from, "exec", 1);
}

size_t FindAliasWord(std::string_view text, size_t from) {
  return FindFoldedWord(text, from, "alias", 2);
}

bool MayHoldExec(std::string_view line) { return FindExecWord(line, 0) != std::string_view::npos; }

TCommandWord CommandWordNamed(std::string_view name) {
  if (SameName(name, "exec")) return TCommandWord::Exec;
  if (SameName(name, "set")) return TCommandWord::Set;
  if (SameName(name, "alias")) return TCommandWord::Alias;
  return IsServerCommand(name) ? TCommandWord::ServerCommand : TCommandWord::Other;
}

TCommandReading ReadCommand(const TServerLine& line, const TServerCommand& command) {
  const TServerWord& first = line.Words(command)[0];
  // Only a name that begins with e, s or a can be "exec", "set" or "alias" (a quoted name with
  // escapes is compared in full): most names are ruled out by their first letter.
  const char c = first.ValueEnd > first.ValueBegin ? line.Raw(first)[0] | 0x20 : '\0';
  if (!first.Escaped && c != 'e' && c != 's' && c != 'a')
    return ReadCommand(
        line, command,
        IsServerCommand(line.Raw(first)) ? TCommandWord::ServerCommand : TCommandWord::Other);
  return ReadCommand(
      line, command,
      CommandWordNamed(first.Escaped ? std::string_view(line.Value(first)) : line.Raw(first)));
}

TCommandReading ReadCommand(const TServerLine& line, const TServerCommand& command,
                            TCommandWord firstWord) {
  const std::span<const TServerWord> words = line.Words(command);
  const TServerWord* second = words.size() > 1 ? &words[1] : nullptr;
  const TServerWord* third = words.size() > 2 ? &words[2] : nullptr;
  switch (firstWord) {
    case TCommandWord::Exec:
      return {TCommandKind::Exec};
    case TCommandWord::Set:
      if (words.size() != 3) return {TCommandKind::RefusedSet};
      return {TCommandKind::Set, second, third};
    case TCommandWord::Alias:
      if (!second) return {TCommandKind::Command};
      return {third ? TCommandKind::AliasDefine : TCommandKind::AliasRemove, second, third};
    case TCommandWord::ServerCommand:
      return {TCommandKind::Command};
    case TCommandWord::Other:
      break;
  }
  return {second ? TCommandKind::Assign : TCommandKind::Query, &words[0], second};
}

int32_t ServerSignedNumber(std::string_view text) {
  constexpr int64_t Max = std::numeric_limits<int32_t>::max();
  size_t p = 0;
  // strtol's white space: space and \t \n \v \f \r.
  while (p < text.size() && (text[p] == ' ' || (text[p] >= '\t' && text[p] <= '\r'))) ++p;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
  const auto digit = [&](size_t at) -> int {
    if (at >= text.size()) return 99;
    const char c = LowerAZ(text[at]);
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    return 99;
  };
  int base = 10;
  if (digit(p) == 0) {
    base = 8;
    if (p + 1 < text.size() && LowerAZ(text[p + 1]) == 'x' && digit(p + 2) < 16) {
      base = 16;
      p += 2;
    }
  }
  int64_t value = 0;
  for (; digit(p) < base; ++p) value = std::min<int64_t>(value * base + digit(p), Max + 1);
  if (negative) return static_cast<int32_t>(std::max(-value, -Max - 1));
  return static_cast<int32_t>(std::min(value, Max));
}

int32_t ServerNumber(std::string_view text) { return std::max(ServerSignedNumber(text), 0); }
