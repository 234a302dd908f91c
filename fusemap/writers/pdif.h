// The schematic symbol <dir><base>.pdf (option p): a rectangle with the
// inputs on the left and the outputs on the right, pin names and numbers,
// the device label and one net per drawn pin, in PDIF text.
#pragma once

#include <string>
#include <vector>

#include "road/view.h"

void pdifReset();
// The name a pin symbol gets in the symbol: up to 8 characters upper-cased;
// a longer one cut to w characters from 8 down (its trailing number kept as
// a value after w - 2 characters) until it differs from every name in taken.
std::string pdifShortName(const std::string& name, const std::vector<std::string>& taken);
// Rewrites the file with this section's symbol (the last section's stays).
void pdifWrite(const WriterView& view);
