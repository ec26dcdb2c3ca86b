// Placeholder of the DmFlags dialog until it is built.
#include "dmflags/UFmDmFlags.h"

TFmDmFlags* FmDmFlags = nullptr;

TFmDmFlags::TFmDmFlags(QWidget* parent) : QDialog(parent) { setObjectName("FmDmFlags"); }
void TFmDmFlags::SetKind(uint8_t) {}
void TFmDmFlags::StartEdit(const std::string&, int32_t) {}
std::string TFmDmFlags::ResultText() { return {}; }
int32_t TFmDmFlags::CaretPos() const { return 0; }
