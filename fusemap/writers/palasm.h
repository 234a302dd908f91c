// The PALASM 2 source file <dir><base>.pds (option c): six header items, the
// CHIP line with the device's PALASM name and its pin list, and the
// equations of the section with the clock, set, reset and three-state
// equations that the device's connections imply. Every section rewrites it.
#pragma once

#include "road/view.h"

void palReset();
// The PALASM name of a device name, or null when the name has none.
const char* palChipName(const char* device);
// Writes the file (outWriteFile: nothing cut is left behind).
void palWrite(const WriterView& view);
