// The netlist <dir><base>.edf (option t): a pad instance per used pin,
// named by a macrocell code of the pin's cell configuration, the AND, OR,
// XOR and INV gates of every output's sum, its register, and the nets that
// join each gate to the pins, registers and gates it reads.
#pragma once

#include "road/view.h"

// Also starts the gate and net numbers of a call at 1.
void edifReset();
// Rewrites the file with this section's netlist; the numbers go on from
// the sections before.
void edifWrite(const WriterView& view);
