// The first words that are commands of their own.
#include "core/effective/ULineCode.h"

#include "core/text/UServerFacts.h"

TFirstWord FirstWordOf(std::string_view name) {
  return SameName(name, "exec") || IsServerCommand(name) ? TFirstWord::Command : TFirstWord::Name;
}
