// The complement of a finished sum-of-products frame by DeMorgan's theorem:
// one product term for every way of taking one literal from each row, each
// literal complemented. A frame utility; the compile complements outputs on
// the tree instead.
#pragma once

#include "library.h"
#include "expressions/terms.h"

// Replaces the frame's rows by those of its complement; then, at a level
// other than 0 (frmSetLevel), merges them.
void cmpFrame(const DeviceRecord& device, BuildFrame& frame);

// The next variable after `after` set in the vector, else -1.
int cmpNextVar(const uint16_t* dat, int words, int after);
// The first variable set in a row's `var`, else -1.
int cmpOwner(const uint16_t* var, int words);
