// Derived items: further outputs that the device's connection table derives
// from the cells the design uses (output enables, bank settings), each with
// a symbol entry after the section's symbols and a frame of its own.
#pragma once

#include "reader/section.h"

void itmCreate(ExpandContext& ctx);
// One item from the source symbol s and the peer the probe found.
void itmAdd(ExpandContext& ctx, const SymbolEntry& s, const ConnectionProbe& probe);
// The frames of the items, after the section's equations.
void itmFrames(ExpandContext& ctx);

void itmReset();
