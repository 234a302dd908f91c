// The fitter command file runfit.$$$: the device's fitter line and the
// arguments its FitterArgRecords ask for, left for an outside fitter.
#pragma once

#include "road/view.h"

constexpr const char* fitCommandFile = "runfit.$$$";

// Writes runfit.$$$ in the current directory; fatal 1 when it cannot be
// created, fatal 10 on a write error.
void fitWriteCommandFile(const WriterView& view);
