// Placeholder of the run dialog until it is built.
#include "run/UFmRun.h"

TFmRun* FmRun = nullptr;

TFmRun::TFmRun(QWidget* parent) : QDialog(parent) { setObjectName("FmRun"); }
void TFmRun::SetRunFileName(const std::string&) {}
