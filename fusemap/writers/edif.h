// The netlist <dir><base>.edf (option t): one instance per used pin, named
// by a macrocell code of the pin's cell configuration, an OR gate and its
// AND gates for every output of more than one product term, and the nets
// that join them.
#pragma once

#include "road/view.h"

// Also starts the gate and net numbers of a call at 1.
void edifReset();
// Rewrites the file with this section's netlist; the numbers go on from
// the sections before.
void edifWrite(const WriterView& view);
