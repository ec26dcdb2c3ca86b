// What every fuzz target shares: the entry point, the check that ends a run on a broken
// invariant, the input cut into pieces, a scratch folder and a silent user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/UUser.h"
#include "support/TempDir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Ends the run so that libFuzzer (or the corpus replay) keeps the input that broke the rule.
inline void FuzzCheck(bool holds, const char* rule) {
  if (holds) return;
  std::fprintf(stderr, "Broken invariant: %s\n", rule);
  std::abort();
}

inline std::string_view InputOf(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The input cut at each NUL byte into at most maxPieces pieces; the last takes the rest.
inline std::vector<std::string> Pieces(std::string_view input, size_t maxPieces) {
  std::vector<std::string> pieces;
  while (pieces.size() + 1 < maxPieces) {
    const size_t cut = input.find('\0');
    if (cut == std::string_view::npos) break;
    pieces.emplace_back(input.substr(0, cut));
    input.remove_prefix(cut + 1);
  }
  pieces.emplace_back(input);
  return pieces;
}

// The scratch folder of a target, removed when the process ends: VOSTREL_FUZZ_DIR when set (the
// short fuzz run of CI names one, so that every run sees the same paths), else a new one.
inline TTempDir MakeFuzzDir() {
  if (const char* given = std::getenv("VOSTREL_FUZZ_DIR"); given && *given)
    return TTempDir(std::filesystem::path(given));
  return TTempDir();
}

// Shows nothing; counts the messages so that a target can tell whether one was shown.
class TSilentUser : public TUser {
 public:
  void ShowMessage(std::string_view) override { ++Messages; }
  TModalResult MessageDlg(std::string_view, TMsgDlgType, unsigned buttons) override {
    ++Messages;
    return EscapeAnswer(buttons);
  }
  std::optional<std::string> PromptForFileName(const TFileDialogRequest&) override {
    return std::nullopt;
  }
  int Messages = 0;
};
