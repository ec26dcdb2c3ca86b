// The first words that are commands of their own.
#include "core/effective/ULineCode.h"

#include "core/text/UServerFacts.h"

TFirstWord FirstWordOf(std::string_view name) {
  if (SameName(name, "exec") || IsServerCommand(name)) return TFirstWord::Command;
  return IsGuardedVariable(name) ? TFirstWord::Guarded : TFirstWord::Name;
}
