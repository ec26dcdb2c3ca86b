// The DmFlags codec and the flags-line editing on TDmFlagsState.
#include "core/dmflags/UDmFlagsEdit.h"

#include <algorithm>

#include "core/dmflags/UDmFlagsTables.h"
#include "core/text/UConst.h"
#include "core/text/UServerFacts.h"
#include "core/text/UServerLine.h"

namespace {

// The edit box holds 10 characters, so that every value of 31 bits fits; the server's flags
// words hold no more, so a larger number is clamped to the largest of them.
constexpr size_t BoxLength = 10;
constexpr uint64_t MaxFlags = 2'147'483'647;

uint32_t ItemCount(const TDmFlagsState& state) {
  return static_cast<uint32_t>(state.Checks.size());
}

uint32_t LowMask(const TDmFlagsState& state) { return (uint32_t{1} << ItemCount(state)) - 1; }

// The decimal value of the digits of the text, skipping every other character, clamped to
// MaxFlags.
uint32_t DigitValue(std::string_view text) {
  uint64_t v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') continue;
    v = std::min(v * 10 + static_cast<uint64_t>(c - '0'), MaxFlags);
  }
  return static_cast<uint32_t>(v);
}

bool ValidItem(const TDmFlagsState& state, int selected) {
  return selected >= 0 && static_cast<size_t>(selected) < state.Checks.size();
}

void Flip(TDmFlagsState& state, int selected) {
  if (ValidItem(state, selected)) state.Checks[selected] = !state.Checks[selected];
}

// 0-based index where the line holding the caret starts. The walk back looks for the LF of
// a CR LF pair (a caret between CR and LF still belongs to the line before) and, outside the
// CR LF model, for a lone CR.
size_t LineStartIndex(std::string_view text, size_t caret) {
  for (size_t i = caret; i > 0; --i) {
    const char c = text[i - 1];
    if (c == '\n') return i;
    if (c == '\r' && (i >= text.size() || text[i] != '\n')) return i;
  }
  return 0;
}

// Where a line sets the flags word of the kind, in any of the server's forms ("dmflags N",
// "set dmflags N", any letter case, the name quoted, among other commands, before a comment):
// the value as written, and the line's bytes before and after it, which OK keeps. A name
// without a value ("dmflags", "set dmflags") takes the value after it. The last such command
// of the line is the one the server ends with.
struct TFlagsLine {
  bool Matches = false;
  std::string Value;
  std::string Head;
  std::string Tail;
};

TFlagsLine MatchFlagsLine(const TDmFlagsState& state, std::string_view line) {
  const std::string_view word = FlagsWordName(state.FlagKind);
  TServerLine reading;
  reading.Read(line);
  TFlagsLine found;
  for (const TServerCommand& command : reading.Commands()) {
    const TCommandReading r = ReadCommand(reading, command);
    const auto words = reading.Words(command);
    const TServerWord* name = r.Name;
    if (r.Kind == TCommandKind::RefusedSet && words.size() == 2) name = &words[1];
    const bool setsWord = r.Kind == TCommandKind::Set || r.Kind == TCommandKind::Assign ||
                          r.Kind == TCommandKind::Query || r.Kind == TCommandKind::RefusedSet;
    if (!setsWord || !name || !reading.NameIs(*name, word)) continue;
    found.Matches = true;
    if (r.Value) {
      found.Value = reading.Value(*r.Value);
      found.Head = line.substr(0, r.Value->ValueBegin);
      found.Tail = line.substr(r.Value->ValueEnd);
    } else {
      found.Value.clear();
      // A quoted name left open at the line's end is closed first: the value written after it
      // would otherwise be read as part of the name.
      const bool open = name->Quoted && name->End == name->ValueEnd;
      found.Head = std::string(line.substr(0, name->End)) + (open ? "\" " : " ");
      found.Tail = line.substr(name->End);
    }
  }
  return found;
}

}  // namespace

void SetKind(TDmFlagsState& state, uint8_t kind) {
  state.FlagKind = FlagKindOf(kind);
  state.Checks.assign(FlagLabels(state.FlagKind).size(), false);
  state.HighBits = 0;
}

std::string_view KindCaption(const TDmFlagsState& state) {
  switch (state.FlagKind) {
    case 1:
      return Const::CaptionDmFlags;
    case 3:
      return Const::CaptionDmFlags3;
    default:
      return Const::CaptionDmFlags2;
  }
}

uint32_t ParseFlags(const TDmFlagsState& state) {
  return DigitValue(state.EdFlags) & LowMask(state);
}

uint32_t ParseHighBits(const TDmFlagsState& state) {
  return DigitValue(state.EdFlags) & ~LowMask(state);
}

void NumberToChecks(TDmFlagsState& state) {
  if (const uint32_t typed = DigitValue(state.EdFlags); typed == MaxFlags)
    if (std::to_string(typed) != state.EdFlags) state.EdFlags = std::to_string(typed);
  uint32_t v = ParseFlags(state);
  for (size_t i = 0; i < state.Checks.size(); ++i, v >>= 1) state.Checks[i] = (v & 1) != 0;
  state.HighBits = ParseHighBits(state);
}

uint32_t ChecksToNumber(const TDmFlagsState& state) {
  uint32_t sum = 0;
  for (size_t i = 0; i < state.Checks.size(); ++i)
    if (state.Checks[i]) sum |= uint32_t{1} << i;
  return sum;
}

uint32_t ShownNumber(const TDmFlagsState& state) {
  return ChecksToNumber(state) | (state.HighBits & ~LowMask(state));
}

void ShowNumber(TDmFlagsState& state) {
  const uint32_t shown = ShownNumber(state);
  state.HighBits = shown & ~LowMask(state);
  state.EdFlags = std::to_string(shown);
}

void FlagListClick(TDmFlagsState& state, int selected) {
  if (!ValidItem(state, selected)) return;
  Flip(state, selected);
  ShowNumber(state);
}

void FlagListClickCheck(TDmFlagsState& state, int selected) { Flip(state, selected); }

void StartEdit(TDmFlagsState& state, std::string_view text, int32_t caret, uint32_t endValue) {
  state.WorkText = text;
  state.LinePos = caret;
  LocateFlagsLine(state, endValue);
  ShowNumber(state);
}

void LocateFlagsLine(TDmFlagsState& state, uint32_t endValue) {
  std::string& text = state.WorkText;
  const bool emptyText = text.empty();
  // Offsets outside the text are taken as its nearest end.
  const size_t caret =
      static_cast<size_t>(std::clamp<int64_t>(state.LinePos, 0, static_cast<int64_t>(text.size())));
  const size_t start = LineStartIndex(text, caret);
  // The line ends at its CR; a lone LF outside the CR LF model ends it too, so that a cut
  // never takes more than one line.
  const size_t end = std::min(text.find_first_of("\r\n", start), text.size());
  TFlagsLine found = MatchFlagsLine(state, std::string_view(text).substr(start, end - start));
  if (found.Matches) {
    state.EdFlags = std::to_string(ServerNumber(found.Value));
    state.LineHead = std::move(found.Head);
    state.LineTail = std::move(found.Tail);
    text.erase(start, end - start);
  } else {
    state.EdFlags = std::to_string(std::min<uint64_t>(endValue, MaxFlags));
    state.LineHead = std::string(FlagsWordName(state.FlagKind)) + " ";
    state.LineTail.clear();
    text.insert(start, "\r\n");
  }
  NumberToChecks(state);
  // The 1-based position of the line's first character; 0 only for an empty text.
  state.LinePos = emptyText ? 0 : static_cast<int32_t>(start + 1);
}

void InsertFlagsLine(TDmFlagsState& state) {
  ShowNumber(state);
  const std::string line = state.LineHead + state.EdFlags + state.LineTail;
  const size_t at = state.LinePos > 0 ? static_cast<size_t>(state.LinePos) - 1 : 0;
  state.WorkText.insert(std::min(at, state.WorkText.size()), line);
}

std::string ResultText(TDmFlagsState& state) {
  InsertFlagsLine(state);
  return state.WorkText;
}

int32_t CaretPos(const TDmFlagsState& state) { return state.LinePos; }

TFlagsReading ReadFlagsValue(uint8_t kind, std::string_view value) {
  TDmFlagsState state;
  SetKind(state, kind);
  state.EdFlags = value.substr(0, BoxLength);
  NumberToChecks(state);
  ShowNumber(state);
  TFlagsReading reading;
  reading.Number = ShownNumber(state);
  const auto labels = FlagLabels(state.FlagKind);
  for (size_t i = 0; i < state.Checks.size(); ++i)
    if (state.Checks[i]) reading.Checked.push_back(labels[i]);
  reading.OtherBits = state.HighBits;
  return reading;
}
