// Letter case as the server folds names.
#include "core/text/ULetterCase.h"

std::string UpperAZ(std::string_view s) {
  std::string result(s);
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

std::string LowerAZ(std::string_view s) {
  std::string result(s);
  // The char argument picks the inline overload from the header, so this does not recurse; bytes
  // from 0x80 up pass unchanged, which keeps multi-byte UTF-8 characters whole.
  for (char& c : result) c = LowerAZ(c);
  return result;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAZ(a[i]) != LowerAZ(b[i])) return false;
  return true;
}
