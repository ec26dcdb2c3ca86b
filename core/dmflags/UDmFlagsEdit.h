// The DmFlags editor without widgets: the number <-> check boxes codec and the rewriting of
// the flags line at the caret, on a plain state that the dialog binds to its controls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The state of one use of the DmFlags dialog.
struct TDmFlagsState {
  uint8_t FlagKind = 1;       // 1: dmflags, 2: dmflags2 (31 flags each), 3: dmflags3 (4)
  std::vector<bool> Checks;   // one check box per label of the kind's table, item i = bit i
  std::string EdFlags = "0";  // the edit box's text (at most 10 characters)
  // Bits at positions n (number of items) and above of the last value read: the table does
  // not show them, so they are carried into the number shown and written unchanged.
  uint32_t HighBits = 0;
  std::string WorkText;  // working copy of the configuration text (CR LF line breaks)
  int32_t LinePos = 0;   // caret offset on entry, then the 1-based start of the flags line
  // What OK writes around the number: the found flags line's bytes before and after its value,
  // or "dmflags " (of the kind) for a new line.
  std::string LineHead;
  std::string LineTail;
};

// Selects the mask (1 dmflags, 3 dmflags3, any other value dmflags2): the table's items, all
// unchecked.
void SetKind(TDmFlagsState& state, uint8_t kind);
// The dialog caption of the state's kind ("DmFlags", "DmFlags2" or "DmFlags3").
std::string_view KindCaption(const TDmFlagsState& state);

// The edit box read as a mask of the table's n bits: the digits of the text in order (every
// other character skipped; a number above 2147483647 counts as that), taken modulo 2^n.
uint32_t ParseFlags(const TDmFlagsState& state);
// The bits of the edit box's value at positions n and above.
uint32_t ParseHighBits(const TDmFlagsState& state);
// Check boxes := bits of ParseFlags, HighBits := ParseHighBits; the text stays as it is,
// except that a number above 2147483647 is shown as that number: what OK writes.
void NumberToChecks(TDmFlagsState& state);
// Sum of 2^i over the checked items: 0 to 2^n - 1.
uint32_t ChecksToNumber(const TDmFlagsState& state);
// The number that the dialog shows and writes: ChecksToNumber plus the carried high bits.
uint32_t ShownNumber(const TDmFlagsState& state);
// Edit box := ShownNumber in plain decimal.
void ShowNumber(TDmFlagsState& state);

// A click on item `selected` (its label or its check box): flips that flag, shows the sum.
void FlagListClick(TDmFlagsState& state, int selected);
// For a list that flips a check box by itself before its click event: undoes that flip, so
// that with FlagListClick every click flips exactly one flag once.
void FlagListClickCheck(TDmFlagsState& state, int selected);

// Takes the configuration text (bytes, CR LF) and the caret offset (line breaks count two):
// finds the caret's line, prepares WorkText, the edit box and the check boxes. When the
// caret's line is no flags line of the kind, the dialog starts from endValue: what the
// configuration ends with, so that the line OK inserts changes only what the user ticks.
void StartEdit(TDmFlagsState& state, std::string_view text, int32_t caret, uint32_t endValue = 0);
// Finds the caret's line; cuts an existing flags line of the kind out of WorkText (keeping
// its line break) or opens an empty line above it (the edit box then shows endValue); reads
// its value as the server does (a number as strtol with base 0 reads it, clamped to
// 0..2147483647); LinePos := line start.
void LocateFlagsLine(TDmFlagsState& state, uint32_t endValue = 0);
// Writes the flags line at LinePos: the found line with only its value replaced, or a new
// "dmflags N" ("dmflags2 N").
void InsertFlagsLine(TDmFlagsState& state);
// After OK: InsertFlagsLine, then the new configuration text.
std::string ResultText(TDmFlagsState& state);
// After OK: the caret offset to set, one character into the flags line (0 for an empty text).
int32_t CaretPos(const TDmFlagsState& state);

// A flags value read as the dialog reads a flags line's argument, for tools and scripts.
struct TFlagsReading {
  uint32_t Number = 0;                    // what OK would write
  std::vector<std::string_view> Checked;  // labels of the checked items, in table order
  uint32_t OtherBits = 0;                 // bits above the table, 0 when none
};
// kind 1, 2 or 3; value: the argument text (only its first 10 characters count).
TFlagsReading ReadFlagsValue(uint8_t kind, std::string_view value);
