// The editor's state file: parsing, formatting, and reading and writing it beside vsl.ini.
#include "core/settings/UState.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "core/text/UConst.h"
#include "core/text/UCustomString.h"
#include "core/text/ULetterCase.h"
#include "core/text/ULineReader.h"
#include "core/text/UNativeName.h"
#include "core/text/UTxtFile.h"

namespace {

// A state of any sensible size fits many times over; a larger file is no state of ours.
constexpr size_t MaxStateFileSize = size_t{1} << 20;

bool IsControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

// These limits mirror ParseState, where a space or a quote ends the key and a line starting with
// "//" is a comment. A key that broke them could be written but not read back.
bool IsKey(std::string_view key) {
  return !key.empty() && key.substr(0, 2) != "//" &&
         std::none_of(key.begin(), key.end(),
                      [](char c) { return c == ' ' || c == '"' || IsControl(c); });
}

// A tab is allowed inside a value (an argument may hold one); any other control character
// would end the line or mark it as damaged.
bool IsStorable(std::string_view value) {
  return std::none_of(value.begin(), value.end(), [](char c) { return c != '\t' && IsControl(c); });
}

// Unequal lengths are told apart first, which spares making the two upper-case copies.
bool SameKey(std::string_view a, std::string_view b) {
  return a.size() == b.size() && UpperAZ(a) == UpperAZ(b);
}

}  // namespace

std::optional<std::string> TState::Find(std::string_view key) const {
  for (const auto& [k, v] : Entries)
    if (SameKey(k, key)) return v;
  return std::nullopt;
}

std::string TState::Get(std::string_view key, std::string_view fallback) const {
  return Find(key).value_or(std::string(fallback));
}

int64_t TState::GetInt(std::string_view key, int64_t fallback, int64_t min, int64_t max) const {
  const std::optional<std::string> text = Find(key);
  // An empty value counts as missing, not as zero.
  if (!text || text->empty()) return fallback;
  int64_t value = 0;
  const char* end = text->data() + text->size();
  const auto [p, ec] = std::from_chars(text->data(), end, value);
  // The whole text must be the number: "12px" stops before the end, "+5" and " 5" do not start a
  // number, and one too big for 64 bits sets ec. A number outside the range is not clamped: 150
  // with a maximum of 100 gives the fallback.
  if (ec != std::errc() || p != end || value < min || value > max) return fallback;
  return value;
}

bool TState::GetBool(std::string_view key, bool fallback) const {
  // A missing key reads as empty text, which matches neither word and so ends at the fallback.
  const std::string text = UpperAZ(Get(key));
  if (text == "1" || text == "TRUE") return true;
  if (text == "0" || text == "FALSE") return false;
  return fallback;
}

std::vector<std::string> TState::GetList(std::string_view key) const {
  std::vector<std::string> values;
  for (const auto& [k, v] : Entries)
    if (SameKey(k, key)) values.push_back(v);
  return values;
}

bool TState::Set(std::string_view key, std::string_view value) {
  return SetList(key, {std::string(value)});
}

bool TState::SetInt(std::string_view key, int64_t value) { return Set(key, std::to_string(value)); }

bool TState::SetBool(std::string_view key, bool value) { return Set(key, value ? "1" : "0"); }

// Set, SetInt and SetBool all end here, so this is where keys and values are checked. Both checks
// come before the first change. An empty list removes the key.
bool TState::SetList(std::string_view key, const std::vector<std::string>& values) {
  if (!IsKey(key) || !std::all_of(values.begin(), values.end(), IsStorable)) return false;
  // The new values take the place of the key's first entry, so that the file keeps its order.
  const auto first = std::find_if(Entries.begin(), Entries.end(),
                                  [&](const auto& entry) { return SameKey(entry.first, key); });
  // A position is kept instead of the iterator because Remove invalidates iterators. It stays
  // right, since the entries before it belong to other keys: for x, k, y, k the position is 1,
  // Remove leaves x, y, and new values 1 and 2 give x, 1, 2, y. A key not yet present goes to the
  // end.
  const size_t at = static_cast<size_t>(first - Entries.begin());
  Remove(key);
  std::vector<std::pair<std::string, std::string>> added;
  for (const std::string& value : values) added.emplace_back(std::string(key), value);
  Entries.insert(Entries.begin() + static_cast<std::ptrdiff_t>(std::min(at, Entries.size())),
                 added.begin(), added.end());
  return true;
}

void TState::Remove(std::string_view key) {
  std::erase_if(Entries, [&](const auto& entry) { return SameKey(entry.first, key); });
}

// A list key has several entries in changes; GetList fetches them together, so the key is handled
// once and then skipped. A key that changes does not hold cannot be deleted this way.
void TState::Merge(const TState& changes) {
  std::vector<std::string> done;
  for (const auto& entry : changes.Entries) {
    const std::string& key = entry.first;
    if (std::any_of(done.begin(), done.end(), [&](const auto& k) { return SameKey(k, key); }))
      continue;
    SetList(key, changes.GetList(key));
    done.push_back(key);
  }
}

TState ParseState(std::string_view bytes) {
  TState state;
  TLineReader reader(bytes, TLineReader::TRules::EditorRules);
  for (std::string_view line; reader.Next(line);) {
    if (!IsStorable(line)) continue;  // damaged
    const size_t keyStart = line.find_first_not_of(' ');
    if (keyStart == std::string_view::npos) continue;
    // A quote ends the key too, so key"value" is read like key "value". With neither character the
    // key runs to the line's end and the value is empty.
    const size_t keyEnd = std::min(line.find_first_of(" \"", keyStart), line.size());
    const std::string_view key = line.substr(keyStart, keyEnd - keyStart);
    // This drops comment lines, lines that begin with a quote, and keys with a tab in them, which
    // the check of the whole line let through.
    if (!IsKey(key)) continue;
    std::string_view value = line.substr(keyEnd);
    value.remove_prefix(std::min(value.find_first_not_of(' '), value.size()));
    if (!value.empty() && value.front() == '"') {
      value.remove_prefix(1);
      // The search runs from the end: after the opening quote, a "b" c" gives a "b" c. Without a
      // closing quote the rest of the line is the value.
      const size_t close = value.rfind('"');
      if (close != std::string_view::npos) value = value.substr(0, close);
    }
    // Entries are appended without going through Set, which would let a repeated key replace its
    // earlier values instead of forming a list.
    state.Entries.emplace_back(std::string(key), std::string(value));
  }
  return state;
}

std::string FormatState(const TState& state) {
  std::string text;
  for (const auto& [key, value] : state.AllEntries())
    text.append(key).append(" \"").append(value).append("\"\r\n");
  return text;
}

std::string StateFilePath(std::string_view iniFile) {
  return FolderPart(iniFile) + std::string(Const::StateFileName);
}

TState LoadState(std::string_view stateFile) {
  const std::optional<std::string> bytes = ReadRegularFile(stateFile, MaxStateFileSize);
  return bytes ? ParseState(*bytes) : TState{};
}

bool SaveState(std::string_view stateFile, const TState& state) {
  const std::string folder = FolderPart(stateFile);
  if (!folder.empty()) {
    std::error_code ec;  // a folder that cannot be made shows as a failed write
    std::filesystem::create_directories(NativePath(folder), ec);
  }
  return WriteWholeFile(stateFile, FormatState(state));
}

bool UpdateState(std::string_view stateFile, const TState& changes) {
  TState state = LoadState(stateFile);
  state.Merge(changes);
  return SaveState(stateFile, state);
}
