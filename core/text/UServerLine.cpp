// The server's reading of a line: the one place that splits commands, words and comments.
#include "core/text/UServerLine.h"

#include <array>
#include <cstring>
#include <limits>

#include "core/text/UCustomString.h"
#include "core/text/UServerFacts.h"

bool IsServerSpace(char c) { return static_cast<unsigned char>(c) <= 32; }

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

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAZ(a[i]) != LowerAZ(b[i])) return false;
  return true;
}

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

bool IsCommentLine(std::string_view line) {
  const size_t p = SkipSpace(line, 0);
  return p < line.size() && IsCommentStart(line, p);
}

bool IsBlankLine(std::string_view line) { return SkipSpace(line, 0) == line.size(); }

// Setting bit 5 folds exactly the letters E, X and C to e, x and c (no other byte becomes one).
// Eight places at a time are tested for the rarest of the letters: a byte of
// (w | 0x20..) ^ 0x78.. is zero exactly where the eight bytes w hold an "x" or "X". The test
// never misses a place and may flag one too many; the places it flags are checked one by one.
size_t FindExecWord(std::string_view text, size_t from) {
  const auto execAt = [&](size_t i) {
    return (text[i] | 0x20) == 'e' && (text[i + 1] | 0x20) == 'x' && (text[i + 2] | 0x20) == 'e' &&
           (text[i + 3] | 0x20) == 'c';
  };
  constexpr uint64_t Ones = 0x0101010101010101ull;
  constexpr uint64_t Highs = 0x8080808080808080ull;
  const auto holds = [&](size_t at, char letter) {
    uint64_t x;
    std::memcpy(&x, text.data() + at, 8);
    const uint64_t v = (x | (Ones * 0x20)) ^ (Ones * static_cast<unsigned char>(letter));
    return (v - Ones) & ~v & Highs;
  };
  size_t i = from;
  for (; i + 11 <= text.size(); i += 8) {
    if (holds(i + 1, 'x') == 0) continue;
    for (size_t k = i; k < i + 8; ++k)
      if (execAt(k)) return k;
  }
  for (; i + 3 < text.size(); ++i)
    if (execAt(i)) return i;
  return std::string_view::npos;
}

bool MayHoldExec(std::string_view line) { return FindExecWord(line, 0) != std::string_view::npos; }

TCommandReading ReadCommand(const TServerLine& line, const TServerCommand& command) {
  const std::span<const TServerWord> words = line.Words(command);
  const TServerWord& first = words[0];
  const TServerWord* second = words.size() > 1 ? &words[1] : nullptr;
  const TServerWord* third = words.size() > 2 ? &words[2] : nullptr;
  // Only a name that begins with e, s or a can be "exec", "set" or "alias" (a quoted name with
  // escapes is compared in full): most names are ruled out by their first letter.
  const char c = first.ValueEnd > first.ValueBegin ? line.Raw(first)[0] | 0x20 : '\0';
  const bool letter = first.Escaped || c == 'e' || c == 's' || c == 'a';
  if (letter && line.NameIs(first, "exec")) return {TCommandKind::Exec};
  if (letter && line.NameIs(first, "set")) {
    if (words.size() != 3) return {TCommandKind::RefusedSet};
    return {TCommandKind::Set, second, third};
  }
  if (letter && line.NameIs(first, "alias")) {
    if (!second) return {TCommandKind::Command};
    return {third ? TCommandKind::AliasDefine : TCommandKind::AliasRemove, second, third};
  }
  if (IsServerCommand(first.Escaped ? std::string_view(line.Value(first)) : line.Raw(first)))
    return {TCommandKind::Command};
  return {second ? TCommandKind::Assign : TCommandKind::Query, &first, second};
}

int32_t ServerNumber(std::string_view text) {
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
  if (negative) return 0;
  return static_cast<int32_t>(std::min(value, Max));
}
