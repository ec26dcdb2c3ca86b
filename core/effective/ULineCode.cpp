// The first words that are commands of their own, and the values that replace a guarded one.
#include "core/effective/ULineCode.h"

#include "core/text/UServerFacts.h"

TFirstWord FirstWordOf(std::string_view name) {
  if (SameName(name, "exec") || IsServerCommand(name)) return TFirstWord::Command;
  if (AcceptedRangeOf(name)) return TFirstWord::Ranged;
  return IsGuardedVariable(name) ? TFirstWord::Fixed : TFirstWord::Name;
}

bool InAcceptedRange(std::string_view name, std::string_view value) {
  const std::optional<TAcceptedRange> range = AcceptedRangeOf(name);
  if (!range) return false;
  const int32_t number = ServerSignedNumber(value);
  return number >= range->Low && number <= range->High;
}
