// The flags codec and the flags-line editing: the dialog's second OK changes nothing, and the
// number shown reads back as itself.
#include <string>
#include <string_view>

#include "core/dmflags/UDmFlagsEdit.h"
#include "core/text/UCustomString.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const uint8_t kind = (data[0] & 1) ? 2 : 1;
  const int32_t caret = static_cast<int32_t>(uint32_t{data[1]} | uint32_t{data[2]} << 8 |
                                             uint32_t{data[3]} << 16 | uint32_t{data[4]} << 24);
  const std::string text = UniformLineEnds(InputOf(data + 5, size - 5));

  TDmFlagsState first;
  SetKind(first, kind);
  StartEdit(first, text, caret);
  const uint32_t shown = ShownNumber(first);
  FuzzCheck(first.EdFlags == std::to_string(shown), "the edit box shows the number");
  FuzzCheck(ReadFlagsValue(kind, first.EdFlags).Number == shown, "the number reads as itself");
  // A click on a checked item unchecks it; a second click puts it back. (Checking an item can
  // push carried bits out of the box, so the other order need not come back.)
  const int item = first.Checks.empty() ? -1 : static_cast<int>(data[1] % first.Checks.size());
  if (item >= 0 && first.Checks[static_cast<size_t>(item)]) {
    FlagListClick(first, item);
    FlagListClick(first, item);
    FuzzCheck(ShownNumber(first) == shown, "two clicks on a flag change nothing");
  }
  const std::string once = ResultText(first);
  const int32_t caretOnce = CaretPos(first);
  FuzzCheck(caretOnce >= 0 && static_cast<size_t>(caretOnce) <= once.size(),
            "the caret stays in the text");

  TDmFlagsState second;
  SetKind(second, kind);
  StartEdit(second, once, caretOnce);
  FuzzCheck(ShownNumber(second) == shown, "the second OK finds the number written");
  FuzzCheck(ResultText(second) == once, "the second OK changes nothing");
  // (An empty text has its caret at 0, before the line the first OK writes.)
  FuzzCheck(text.empty() || CaretPos(second) == caretOnce, "the second OK keeps the caret");
  return 0;
}
