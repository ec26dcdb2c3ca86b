// The dialogs made on first use and named by their program-wide names while they live.
#include "gui/UDialogs.h"

namespace {

TDialogs* Dialogs = nullptr;

// The dialog named by global, made in its place among the dialogs when there is none.
template <class T>
T& Named(T*& global, std::optional<T> TDialogs::*place) {
  if (!global) global = &(Dialogs->*place).emplace();
  return *global;
}

}  // namespace

TDialogs::TDialogs() { Dialogs = this; }

TDialogs::~TDialogs() {
  Dialogs = nullptr;
  FmDmFlags = nullptr;
  FmAbout = nullptr;
  FmProp = nullptr;
  FmRun = nullptr;
}

TFmDmFlags& DmFlagsWindow() { return Named(FmDmFlags, &TDialogs::DmFlags); }
TFmAbout& AboutWindow() { return Named(FmAbout, &TDialogs::About); }
TFmProp& PropWindow() { return Named(FmProp, &TDialogs::Prop); }
TFmRun& RunWindow() { return Named(FmRun, &TDialogs::Run); }
